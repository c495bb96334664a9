// A PE32 file's bytes read as the loader would, for the tests that check the built module and
// the programs beside it: headers, sections, imports and the TLS directory.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>
#include <vector>

// One function of the import table and the library it comes from.
struct Import
{
    std::string strLibrary;
    std::string strFunction;
};

class CModuleFile
{
  public:
    // Empty when the file cannot be read.
    explicit CModuleFile(const std::string& strPath);

    // A T at the file offset, or null when the file is too short to hold one there.
    template <typename T> const T* At(size_t nOffset) const
    {
        if (nOffset > m_bytes.size() || m_bytes.size() - nOffset < sizeof(T))
            return nullptr;
        return reinterpret_cast<const T*>(&m_bytes[nOffset]);
    }

    bool Empty() const
    {
        return m_bytes.empty();
    }

    // Null without the MZ and PE signatures.
    const IMAGE_NT_HEADERS32* NtHeaders() const;
    // The file offset of an address inside a section, or 0 when none holds it.
    size_t OffsetOf(DWORD dwRva) const;
    std::string StringAt(DWORD dwRva) const;

    // Every function imported, by name or "#ordinal", with its library; false when the table does
    // not parse.
    bool ReadImports(std::vector<Import>& imports) const;
    // How many callbacks the TLS directory lists (0 without one), or -1 when it does not parse.
    int CountTlsCallbacks() const;

  private:
    std::vector<unsigned char> m_bytes;
};

// The section table with names resolved: a name longer than eight characters is "/offset" into
// the COFF string table, which follows the symbols.
struct ModuleSection
{
    std::string strName;
    IMAGE_SECTION_HEADER header;
};

std::vector<ModuleSection> ReadSections(const CModuleFile& file);
// Up to cb bytes from the file offset, fewer where the file ends.
std::vector<unsigned char> ReadBytes(const CModuleFile& file, DWORD dwOffset, DWORD cb);
