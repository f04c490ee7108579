#pragma once
// Writes blocks of 16-bit values, little-endian, to one device in the order
// they were queued, on a thread of its own, from a ring of rooms it owns: the
// caller fills the next rooms meanwhile. The caller touches the device only
// after finish().
//
//   BackgroundWriter writer(*file, chunkValues, 4);
//   for (int c = 0; c < chunks; ++c) {
//       std::uint16_t* room = writer.room(c);   // waits until the room is free
//       fill(room);
//       writer.queue(count);                    // block c: count values of its room
//   }
//   if (!writer.finish()) fail();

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

    // The room of block `block` (blocks count from 0 in queue order), once
    // the block that had it before is written.
    std::uint16_t* room(long long block);
    // Queues the next block: the first `count` values of its room.
    void queue(std::size_t count);
    // Waits for every block; false when a write failed (later blocks are dropped).
    [[nodiscard]] bool finish();

    struct State;

private:
    std::unique_ptr<State> m_state;
};

// Little-endian int16 values of the host's 16-bit values.
[[nodiscard]] bool writeLittleEndianValues(QIODevice& out, const std::uint16_t* values, std::size_t count);
