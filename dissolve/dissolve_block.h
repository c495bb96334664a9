// One square block of the grid, in page coordinates.
#pragma once

#include "framework/object.h"
#include "platform/windows_api.h"

class CDissolveBlock : public CObject
{
  public:
    CDissolveBlock(LONG nLeft, LONG nTop, LONG nRight, LONG nBottom);
    ~CDissolveBlock() override;

    RECT m_rcBlock;
};
