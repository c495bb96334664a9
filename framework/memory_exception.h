// What the framework's allocation path raises when memory runs out.
#pragma once

class CMemoryException
{
};
