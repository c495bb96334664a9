// A PE32 file's bytes read as the loader would.
#include "tests/windows/support/module_file.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

CModuleFile::CModuleFile(const std::string& strPath)
{
    std::ifstream file(strPath.c_str(), std::ios::binary);
    m_bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

const IMAGE_NT_HEADERS32* CModuleFile::NtHeaders() const
{
    const IMAGE_DOS_HEADER* pDos = At<IMAGE_DOS_HEADER>(0);
    if (pDos == nullptr || pDos->e_magic != IMAGE_DOS_SIGNATURE)
        return nullptr;
    // e_lfanew comes from the file; a wild or negative value turns into an offset past the end,
    // for which At returns null.
    const IMAGE_NT_HEADERS32* pNt = At<IMAGE_NT_HEADERS32>(pDos->e_lfanew);
    if (pNt == nullptr || pNt->Signature != IMAGE_NT_SIGNATURE)
        return nullptr;
    return pNt;
}

// Finds the section whose range holds the address and moves it by the distance between memory and
// file position: 0x2010 in a section at 0x2000 with its data at 0x600 gives 0x610. Offset 0 can
// mean "none" because the DOS header lies there.
size_t CModuleFile::OffsetOf(DWORD dwRva) const
{
    const IMAGE_NT_HEADERS32* pNt = NtHeaders();
    if (pNt == nullptr)
        return 0;
    const IMAGE_SECTION_HEADER* pSection = IMAGE_FIRST_SECTION(pNt);
    for (WORD i = 0; i < pNt->FileHeader.NumberOfSections; ++i, ++pSection)
    {
        // Some linkers leave VirtualSize zero; the raw size then stands for the section's extent.
        DWORD dwSize =
            pSection->Misc.VirtualSize != 0 ? pSection->Misc.VirtualSize : pSection->SizeOfRawData;
        if (dwRva >= pSection->VirtualAddress && dwRva < pSection->VirtualAddress + dwSize)
            return dwRva - pSection->VirtualAddress + pSection->PointerToRawData;
    }
    return 0;
}

// Ends at the terminator or at the end of the file; an address in no section gives an empty
// string.
std::string CModuleFile::StringAt(DWORD dwRva) const
{
    size_t nOffset = OffsetOf(dwRva);
    std::string str;
    while (nOffset != 0 && nOffset < m_bytes.size() && m_bytes[nOffset] != 0)
        str += static_cast<char>(m_bytes[nOffset++]);
    return str;
}

// Walks the descriptors and, for each library, its thunks. Entries are appended as they are read,
// so a false result can leave part of the table in imports.
bool CModuleFile::ReadImports(std::vector<Import>& imports) const
{
    const IMAGE_NT_HEADERS32* pNt = NtHeaders();
    if (pNt == nullptr)
        return false;
    const IMAGE_DATA_DIRECTORY& dir =
        pNt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    size_t nOffset = OffsetOf(dir.VirtualAddress);
    if (nOffset == 0)
        return false;
    // A null descriptor is let into the body on purpose: there it returns false, whereas ending
    // the loop would pass a cut-off table as complete. A descriptor without a name ends the table.
    for (const IMAGE_IMPORT_DESCRIPTOR* pImport = At<IMAGE_IMPORT_DESCRIPTOR>(nOffset);
         pImport == nullptr || pImport->Name != 0;
         pImport = At<IMAGE_IMPORT_DESCRIPTOR>(nOffset += sizeof(IMAGE_IMPORT_DESCRIPTOR)))
    {
        if (pImport == nullptr)
            return false;
        std::string strLibrary = StringAt(pImport->Name);
        // OriginalFirstThunk lists the names; FirstThunk, the slots the loader fills with
        // addresses, serves only where that list is absent.
        DWORD dwThunks =
            pImport->OriginalFirstThunk != 0 ? pImport->OriginalFirstThunk : pImport->FirstThunk;
        for (size_t nThunk = OffsetOf(dwThunks);; nThunk += 4)
        {
            const DWORD* pThunk = At<DWORD>(nThunk);
            if (pThunk == nullptr)
                return false;
            if (*pThunk == 0)
                break;
            // The top bit marks an import by ordinal, held in the low 16 bits: 0x80000010 becomes
            // "#16". Otherwise the value is the address of a two-byte hint followed by the name.
            if ((*pThunk & IMAGE_ORDINAL_FLAG32) != 0)
                imports.push_back({strLibrary, "#" + std::to_string(*pThunk & 0xFFFF)});
            else
                imports.push_back({strLibrary, StringAt(*pThunk + 2)}); // after the hint
        }
    }
    return true;
}

int CModuleFile::CountTlsCallbacks() const
{
    const IMAGE_NT_HEADERS32* pNt = NtHeaders();
    if (pNt == nullptr)
        return -1;
    const IMAGE_DATA_DIRECTORY& dir = pNt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_TLS];
    if (dir.VirtualAddress == 0)
        return 0;
    const IMAGE_TLS_DIRECTORY32* pTls = At<IMAGE_TLS_DIRECTORY32>(OffsetOf(dir.VirtualAddress));
    if (pTls == nullptr)
        return -1;
    if (pTls->AddressOfCallBacks == 0)
        return 0;
    // The directory holds addresses at the preferred base, not relative ones.
    size_t nList = OffsetOf(pTls->AddressOfCallBacks - pNt->OptionalHeader.ImageBase);
    if (nList == 0)
        return -1;
    int cCallbacks = 0;
    // The list ends with a zero entry; running off the file before it gives -1, not the count so
    // far.
    for (const DWORD* p = At<DWORD>(nList); p == nullptr || *p != 0; p = At<DWORD>(nList += 4))
    {
        if (p == nullptr)
            return -1;
        ++cCallbacks;
    }
    return cCallbacks;
}

std::vector<ModuleSection> ReadSections(const CModuleFile& file)
{
    std::vector<ModuleSection> sections;
    // pDos needs no check of its own: NtHeaders returns null when the DOS header cannot be read.
    const IMAGE_DOS_HEADER* pDos = file.At<IMAGE_DOS_HEADER>(0);
    const IMAGE_NT_HEADERS32* pNt = file.NtHeaders();
    if (pNt == nullptr)
        return sections;
    const IMAGE_FILE_HEADER& fh = pNt->FileHeader;
    // The table starts where the file header says the optional header ends: with e_lfanew 0x80 and
    // an optional header of 224 bytes, at 128 + 24 + 224 = 376.
    size_t nOffset =
        pDos->e_lfanew + offsetof(IMAGE_NT_HEADERS32, OptionalHeader) + fh.SizeOfOptionalHeader;
    size_t nStrings = fh.PointerToSymbolTable + fh.NumberOfSymbols * IMAGE_SIZEOF_SYMBOL;
    for (WORD i = 0; i < fh.NumberOfSections; ++i, nOffset += sizeof(IMAGE_SECTION_HEADER))
    {
        const IMAGE_SECTION_HEADER* pSection = file.At<IMAGE_SECTION_HEADER>(nOffset);
        if (pSection == nullptr)
            break;
        // A name of exactly eight characters has no terminator, hence the bounded length.
        std::string strName(reinterpret_cast<const char*>(pSection->Name),
                            strnlen(reinterpret_cast<const char*>(pSection->Name), 8));
        if (!strName.empty() && strName[0] == '/' && fh.PointerToSymbolTable != 0)
        {
            // The decimal offset counts from the start of the string table, including its
            // four-byte size field, so "/4" is the first name.
            size_t n = nStrings + std::strtoul(strName.c_str() + 1, nullptr, 10);
            strName.clear();
            for (; file.At<char>(n) != nullptr && *file.At<char>(n) != 0; ++n)
                strName += *file.At<char>(n);
        }
        // The header is copied, so the result stays usable after the CModuleFile is gone.
        sections.push_back({strName, *pSection});
    }
    return sections;
}

std::vector<unsigned char> ReadBytes(const CModuleFile& file, DWORD dwOffset, DWORD cb)
{
    std::vector<unsigned char> bytes;
    for (DWORD i = 0; i < cb && file.At<unsigned char>(dwOffset + i) != nullptr; ++i)
        bytes.push_back(*file.At<unsigned char>(dwOffset + i));
    return bytes;
}
