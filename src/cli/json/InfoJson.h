#pragma once
// The object `kt7-flash info --json` prints (docs/json.md).

#include <string>

#include "wizard/PackageInfo.h"

// The summary's fields, the areas with where they go in flash, the first
// failing check's message (null: the package passes), the file's SHA-256,
// and whether it is one expected (null: none was given).
std::string InfoJson(const PackageInfo& info);

// A package that could not be loaded: where it was looked for, and why.
std::string InfoErrorJson(const std::string& path, const std::string& error);
