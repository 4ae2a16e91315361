/*
 * Test doubles for the session side of the network code. RecordingLink records the messages,
 * disconnect delays and outgoing frames it receives, and can pass frames on to a GameConnection.
 * RecordingQueue records the frames the bridge queues, at the back or the front. MapDirectory
 * looks up registered links by id. Bytes, GameFrame, Concat and PeerReply build big-endian wire
 * bytes for feeding the connection and the bridge. Each recorder guards its vectors with its own
 * mutex and returns copies, so tests can read them while other threads are still writing.
 */
#pragma once

// Small stand-ins for the session side of the seam, recording what the game
// connection and the bridge hand them.

#include <atomic>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "protocol/ByteArray.h"
#include "protocol/SessionLink.h"
#include "protocol/net/GameConnection.h"

namespace wz3::test {

class RecordingLink : public SessionLink {
  public:
    // Messages are kept in arrival order, and duplicates are kept as separate entries.
    void EnqueueReceived(const WireMessage& m) override {
        std::lock_guard lock(mutex_);
        messages_.push_back(m);
    }
    void ArmDisconnect(int delayMs) override {
        std::lock_guard lock(mutex_);
        disconnects_.push_back(delayMs);
    }
    bool IsOnline() const override { return online; }
    // The frame is recorded before it is forwarded, so sent() lists it even when no connection is
    // set.
    void SendGameFrame(std::span<uint8_t> gameFrame) override {
        {
            std::lock_guard lock(mutex_);
            sent_.emplace_back(gameFrame.begin(), gameFrame.end());
        }
        // The forward runs after the lock is released, so a connection that calls back into this
        // link's recording methods does not block on mutex_.
        if (connection) connection->SendGameFrame(gameFrame);
    }

    // Returns a copy taken under the lock: a snapshot that later receives do not change.
    std::vector<WireMessage> messages() const {
        std::lock_guard lock(mutex_);
        return messages_;
    }
    std::vector<int> disconnects() const {
        std::lock_guard lock(mutex_);
        return disconnects_;
    }
    std::vector<std::vector<uint8_t>> sent() const {
        std::lock_guard lock(mutex_);
        return sent_;
    }

    // Atomic so that IsOnline can read it, and tests can set it, from any thread without taking
    // mutex_.
    std::atomic<bool> online{false};
    GameConnection* connection = nullptr;  // where SendGameFrame goes, when set

  private:
    mutable std::mutex mutex_;
    std::vector<WireMessage> messages_;
    std::vector<int> disconnects_;
    std::vector<std::vector<uint8_t>> sent_;
};

class RecordingQueue : public FrameQueue {
  public:
    // Only a copy of the bytes is kept; the owned frame is freed when the call returns.
    void BridgeEnqueue(std::unique_ptr<ByteArray> frame) override { Add(*frame, false); }
    void BridgeEnqueueFront(std::unique_ptr<ByteArray> frame) override { Add(*frame, true); }

    std::vector<std::vector<uint8_t>> frames() const {
        std::lock_guard lock(mutex_);
        return frames_;
    }
    size_t size() const {
        std::lock_guard lock(mutex_);
        return frames_.size();
    }

  private:
    // The bytes are copied before the lock is taken, so the copy is not done while holding mutex_.
    // A front insert puts the frame at index 0, so frames() lists the most recent front-enqueued
    // frame first.
    void Add(const ByteArray& frame, bool front) {
        std::vector<uint8_t> bytes(frame.data(), frame.data() + frame.length());
        std::lock_guard lock(mutex_);
        frames_.insert(front ? frames_.begin() : frames_.end(), std::move(bytes));
    }
    mutable std::mutex mutex_;
    std::vector<std::vector<uint8_t>> frames_;
};

class MapDirectory : public SessionDirectory {
  public:
    // Stores a pointer only, so the link must outlive its entry. Adding an id that is already
    // present replaces its link.
    void Add(uint32_t id, SessionLink& link) {
        std::lock_guard lock(mutex_);
        links_[id] = &link;
    }
    // The lock is held while use runs, so use must not call Add or WithSession on this directory
    // (std::mutex is not recursive). An unknown id leaves use uncalled.
    void WithSession(uint32_t id, const std::function<void(SessionLink&)>& use) override {
        std::lock_guard lock(mutex_);
        auto it = links_.find(id);
        if (it != links_.end()) use(*it->second);
    }

  private:
    std::mutex mutex_;
    std::map<uint32_t, SessionLink*> links_;
};

// Builds byte sequences with big-endian fields.
class Bytes {
  public:
    Bytes& U8(uint8_t v) {
        b_.push_back(v);
        return *this;
    }
    Bytes& I32(int32_t v) {
        // The shift works on an unsigned copy, so negative values shift cleanly: -1 gives FF FF FF
        // FF.
        for (int s = 24; s >= 0; s -= 8) b_.push_back(uint8_t(uint32_t(v) >> s));
        return *this;
    }
    // The IEEE-754 bit pattern is written high word first, so the eight bytes are big-endian as a
    // whole. memcpy reads the bits without breaking aliasing rules.
    Bytes& F64(double v) {
        uint64_t bits;
        static_assert(sizeof bits == sizeof v);
        std::memcpy(&bits, &v, sizeof v);
        I32(int32_t(bits >> 32));
        return I32(int32_t(bits));
    }
    Bytes& Raw(std::span<const uint8_t> more) {
        b_.insert(b_.end(), more.begin(), more.end());
        return *this;
    }
    Bytes& Text(const std::string& s) {
        return Raw({reinterpret_cast<const uint8_t*>(s.data()), s.size()});
    }
    Bytes& Fill(size_t n, uint8_t v) {
        b_.insert(b_.end(), n, v);
        return *this;
    }
    // Moves the bytes out. Use get() to look at them without giving them up.
    std::vector<uint8_t> Take() { return std::move(b_); }
    const std::vector<uint8_t>& get() const { return b_; }

  private:
    std::vector<uint8_t> b_;
};

// An incoming game frame with the header fields the program reads and `L`
// body bytes in all (the payload is filler: only the codec peer reads it).
inline std::vector<uint8_t> GameFrame(int32_t module, int32_t action, int32_t L = 40,
                                      int32_t code = 0, double seq = 0.0) {
    Bytes b;
    // Eight header bytes: the marker -1, then the body length L.
    b.I32(-1).I32(L);
    // These fields take 30 body bytes (4+1+4+8+8+4+1), and the module goes last as a single byte.
    b.I32(0x575A3352).U8(0).I32(code).F64(seq).F64(0.0).I32(action).U8(uint8_t(module));
    // Filler takes the body up to exactly L bytes, with values 30, 31, ... For the default L=40
    // that is ten bytes and a 48-byte frame. When L is below 30, nothing is added.
    for (int32_t i = 30; i < L; ++i) b.U8(uint8_t(i));
    return b.Take();
}

inline std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// A reply frame as the codec peer writes it, padded to the smallest length
// the bridge accepts.
inline std::vector<uint8_t> PeerReply(uint8_t kind, uint32_t owner,
                                      const std::vector<uint8_t>& fields) {
    Bytes b;
    // The length field starts at 0 and is written once the final size is known.
    b.I32(-2).I32(0).U8(kind).I32(int32_t(owner)).Raw(fields);
    std::vector<uint8_t> f = b.Take();
    // Example: empty fields give 4+4+1+4 = 13 bytes, zero-padded to 28.
    if (f.size() < 28) f.resize(28, 0);
    // The length excludes the 8-byte header; in the 28-byte case it is 20, written big-endian at
    // offsets 4..7.
    const uint32_t length = uint32_t(f.size() - 8);
    for (int i = 0; i < 4; ++i) f[4 + i] = uint8_t(length >> (24 - 8 * i));
    return f;
}

}  // namespace wz3::test
