#pragma once
// Reading pages back from one device: as they are, or compared with the bytes
// that were written there. The one routine behind every read of flash.

#include <cstdint>
#include <functional>

class CHidCmd;

// The most pages one READ asks for: four input reports a page, and a HID
// stack keeps only 32 unread input reports (Windows' default; Linux hidraw 64
// per handle), dropping the oldest when the reader falls behind.
inline constexpr uint32_t kMaxPagesPerRead = 8;

struct PageComparison {
    bool sent = false;      // false: a read command did not go out
    bool answered = false;  // false: the device did not answer the reads in full
    bool matches = false;
    uint32_t offset = 0;    // the first byte that differs (when answered) or was not
                            // received (when not), counted from the first page
};

// Reads `pageCount` pages from `firstPage` from `device`, at most
// kMaxPagesPerRead pages to a READ, and compares the answers report by report
// with `expected` (pageCount * 256 bytes); stops at the first difference,
// leaving the rest of that answer to be dropped when the devices are closed.
// `onReceived`, when given, is called after each report with the byte count
// compared so far.
PageComparison ReadBackPages(CHidCmd& cmd, int device, const uint8_t* expected, uint32_t firstPage,
                             uint32_t pageCount, const std::function<void(uint32_t)>& onReceived = {});

// Reads `pageCount` pages from `firstPage` from `device` as ReadBackPages
// does and puts them into `pages` (pageCount * 256 bytes). `matches` is true
// once all of it came; `offset` is how much did when it did not.
PageComparison ReadPages(CHidCmd& cmd, int device, uint32_t firstPage, uint32_t pageCount, uint8_t* pages);
