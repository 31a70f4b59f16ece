// "stuff.dat": every data file in one group archive.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "bytewriter.h"

using NamedFile = std::pair<std::string, Bytes>;

// Entry names are stored upper-cased (lookups ignore case); false when a
// name is empty or longer than 12 characters.
bool writearchive(const std::vector<NamedFile> &files, Bytes &out, std::string &error);
