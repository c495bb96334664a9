// A list of CObject pointers at a fixed size; it owns its pointer array, never the objects.
#pragma once

#include "framework/object.h"
#include "platform/windows_api.h"

#include <cstdint>

class CObArray
{
  public:
    CObArray();
    ~CObArray();

    CObArray(const CObArray&) = delete;
    CObArray& operator=(const CObArray&) = delete;

    // On the empty list: storage for exactly nNewSize entries, all null; none for 0. FALSE, with
    // the list empty, when the heap cannot give the storage or 32 bits cannot hold its byte
    // count; FALSE for a negative size.
    [[nodiscard]] BOOL SetSize(INT nNewSize);

    // The bytes SetSize(nNewSize) asks the heap for, 0 for none; more than 32 bits hold fails.
    static uint64_t GetStorageBytes(INT nNewSize);

    INT GetSize() const
    {
        return m_nSize;
    }

    // Unchecked access by position.
    CObject* GetAt(INT nIndex) const
    {
        return m_pData[nIndex];
    }
    void SetAt(INT nIndex, CObject* pObject)
    {
        m_pData[nIndex] = pObject;
    }
    CObject*& operator[](INT nIndex)
    {
        return m_pData[nIndex];
    }

  private:
    CObject** m_pData;
    INT m_nSize;
};
