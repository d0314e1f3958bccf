#pragma once
// CRC-32 (the polynomial of zip and gzip, reflected 0xEDB88320), computed bit by bit: no table.
#include <cstddef>
#include <cstdint>

// Continues crc over size bytes at data; start with 0.
uint32_t Crc32(uint32_t crc, const uint8_t* data, size_t size);
