// Resource access: plain files on disk first, then entries of the archives.
#pragma once
#include <cstdint>

constexpr int MAXGROUPFILES = 4;
constexpr int MAXOPENFILES = 64;

int addgroupfile(const char *path);
void closegroupfiles();
int openresource(const char *name, uint8_t archiveonly);
int32_t readresource(int slot, void *buffer, int32_t length);
int32_t seekresource(int slot, int32_t offset, int whence);
int32_t resourcelength(int slot);
int32_t tellresource(int slot);
void closeresource(int slot);
