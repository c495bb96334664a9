// What a file's first bytes say of it as a module, for a load the system refused.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Why a file with these first bytes is no 32-bit Windows module, or empty when it may be one.
std::string DescribeNonModule(const std::vector<std::uint8_t>& head);
