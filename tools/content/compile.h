// The whole data set from the sources in one folder, in memory.
#pragma once
#include <string>
#include <vector>

#include "archivewriter.h"

// Every output file by name, "stuff.dat" last. False with a message naming
// the source file and line on the first error.
bool compileall(const std::string &datadir, std::vector<NamedFile> &files, std::string &error);
