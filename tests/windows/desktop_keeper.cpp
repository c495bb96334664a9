// Keeps wine's desktop open for a test run; not a test. When no process uses the desktop, the next
// program that needs a window starts wine's desktop process, which inherits that program's output
// pipes and keeps them open until a second after the desktop's last user ends: every case that
// loads user32 would then take a second more and, with cases at once, wait for the others.
// scripts/test.sh starts this one with its own pipes; it says "ready" once the desktop is up and
// ends when its standard input closes.
#include <windows.h>

int main()
{
    // The first use of the desktop starts wine's desktop process, from here.
    if (GetDesktopWindow() == nullptr)
        return 1;

    HANDLE hOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    const char szReady[] = "ready\n";
    DWORD cbWritten = 0;
    if (!WriteFile(hOutput, szReady, sizeof(szReady) - 1, &cbWritten, nullptr))
        return 1;

    HANDLE hInput = GetStdHandle(STD_INPUT_HANDLE);
    char chByte = 0;
    DWORD cbRead = 0;
    while (ReadFile(hInput, &chByte, 1, &cbRead, nullptr) && cbRead != 0)
    {
    }
    return 0;
}
