// The note queue between playMusic (the only producer) and the sound player
// (the only consumer: the SDL host's audio callback, the web host's audio
// output, or a silent player that takes the entries in time). A lock-free
// single-producer single-consumer ring, so the full and empty tests always see
// a consistent count and neither side ever blocks the other.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>

namespace krav {

// A tone (frequency > 0) or a silence (frequency 0) lasting `seconds`.
struct NoteEntry {
  float frequency = 0;
  double seconds = 0;
};

class NoteQueue {
 public:
  // The machine's queue: the program waits for room beyond this many
  // entries (in model time, see Platform::queueEntry).
  static constexpr std::size_t kCapacity = 38;
  // Room for a player that lags behind the model by up to a few hundred
  // entries.
  static constexpr std::size_t kSlots = 256;

  std::size_t size() const {
    return tail_.load(std::memory_order_acquire) - head_.load(std::memory_order_acquire);
  }
  bool full() const { return size() >= kCapacity; }
  bool empty() const { return size() == 0; }

  // Producer side. Returns false when every slot is taken.
  bool push(const NoteEntry& entry) {
    const std::size_t tail = tail_.load(std::memory_order_relaxed);
    if (tail - head_.load(std::memory_order_acquire) >= kSlots) return false;
    slots_[tail % kSlots] = entry;
    tail_.store(tail + 1, std::memory_order_release);
    return true;
  }

  // Consumer side. The entry `index` places behind the head, without taking
  // it (a player that renders ahead); false when there are not that many.
  bool peek(std::size_t index, NoteEntry& entry) const {
    const std::size_t head = head_.load(std::memory_order_relaxed);
    if (tail_.load(std::memory_order_acquire) - head <= index) return false;
    entry = slots_[(head + index) % kSlots];
    return true;
  }

  // Consumer side. Returns false when the queue is empty.
  bool pop(NoteEntry& entry) {
    const std::size_t head = head_.load(std::memory_order_relaxed);
    if (tail_.load(std::memory_order_acquire) == head) return false;
    entry = slots_[head % kSlots];
    head_.store(head + 1, std::memory_order_release);
    return true;
  }

 private:
  std::array<NoteEntry, kSlots> slots_{};
  std::atomic<std::size_t> head_{0};
  std::atomic<std::size_t> tail_{0};
};

}  // namespace krav
