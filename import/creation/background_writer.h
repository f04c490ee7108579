#pragma once
// Writes blocks of 16-bit values, little-endian, to one device in block
// order, on a thread of its own, from a ring of rooms it owns: callers fill
// the next rooms meanwhile, from any threads and in any order. The caller
// touches the device only after finish().
//
//   BackgroundWriter writer(*file, chunkValues, 4);
//   for (int c = 0; c < chunks; ++c) {          // or spread over threads
//       std::uint16_t* room = writer.room(c);   // waits until the room is free
//       fill(room);
//       writer.ready(c, count);                 // block c: count values of its room
//   }
//   if (!writer.finish()) fail();
//
// Rooms are handed out in block order: whoever waits in room(c) must be sure
// every block before c - rooms + 1 is made ready by someone not waiting
// behind it (threads taking blocks in increasing order, e.g. from a shared
// counter, always are).

#include <cstddef>
#include <cstdint>
#include <memory>

class QIODevice;

class BackgroundWriter {
public:
    // `rooms` rooms of `roomValues` values each.
    BackgroundWriter(QIODevice& device, std::size_t roomValues, int rooms);
    // Waits for the block being written; blocks not yet begun are dropped.
    ~BackgroundWriter();
    BackgroundWriter(const BackgroundWriter&) = delete;
    BackgroundWriter& operator=(const BackgroundWriter&) = delete;

    // The room of block `block` (blocks count from 0), once the block that
    // had it before is written.
    std::uint16_t* room(long long block);
    // Block `block` is filled: the first `count` values of its room. Every
    // block from 0 on must be made ready exactly once, after its room().
    void ready(long long block, std::size_t count);
    // Waits until every block made ready is written (all blocks must be ready
    // by then); false when a write failed (later blocks are dropped).
    [[nodiscard]] bool finish();

    struct State;

private:
    std::unique_ptr<State> m_state;
};

// Little-endian int16 values of the host's 16-bit values.
[[nodiscard]] bool writeLittleEndianValues(QIODevice& out, const std::uint16_t* values, std::size_t count);
