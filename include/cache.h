// The memory cache: one block shared by all large reloadable data.
#pragma once
#include <cstdint>

constexpr int MAXCACHEOBJECTS = 9216;

extern int32_t cacheloads;
extern uint8_t zerolock, fixedlock;
// Counts initcache calls: a block handed out before the latest one is gone.
extern uint32_t cacheepoch;

void initcache(void *base, int32_t size);
// Fills *newhandle with the block; the cache writes 0 there when it evicts it.
void allocache(void **newhandle, int32_t newbytes, uint8_t *newlock);
void uncache(void *address);
void decaycache();
// The largest block an allocation could take now: the longest run of
// entries that holds no never-evicted block.
int32_t cacheroom();
[[noreturn]] void cachepanic(const char *message);
