// Byte stream module 2: a memory block described by the caller's VyMemoryBlock, grown on
// writing by its growth factor and written back into the descriptor.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "vy/vy_mode.h"
#include "vy/vy_stream.h"

namespace {

// Keeps three offsets into the caller's block: position, data_size (the bytes holding data) and
// capacity (the bytes allocated, mirrored in the descriptor's size). The seeks and truncate never
// move position past capacity, and data_size follows the furthest position reached, so a read
// never passes data_size.
class VyMemoryStream : public VyByteStream {
  public:
    int read(void *buffer, int count) override {
        error = 0;
        if (count < 0 || !start) return fail();
        // A short read copies what is left and reports failure. Example: data_size 10, position 8,
        // count 5 copies 2 bytes, sets error and returns 2.
        if (data_size - position < count) {
            error = 1;
            count = data_size - position;
        }
        std::memcpy(buffer, start + position, size_t(count));
        position += count;
        return count;
    }
    int write(const void *buffer, int count) override {
        error = 0;
        if (count < 0 || !start) return fail();
        // The sum is taken in 64 bits so a large count cannot wrap past INT32_MAX. When the block
        // cannot grow, only the bytes up to capacity are written and the write is marked failed.
        if (int64_t(position) + count > capacity && !grow(int64_t(position) + count)) {
            error = 1;
            count = capacity - position;
        }
        std::memcpy(start + position, buffer, size_t(count));
        position += count;
        // Writing past the old end extends the data; writing inside it leaves data_size alone.
        if (position > data_size) data_size = position;
        return count;
    }
    void open_read(const void *name) override { begin(name, 0); }
    void create_write(const void *name) override { begin(name, 1); }
    void close() override {}
    int size() override { return data_size; }
    int failed() override { return !start || error; }
    int seek_set(int offset) override { return move_to(offset, false); }
    int seek_cur(int offset) override { return move_to(int64_t(position) + offset, false); }
    int seek_end(int offset) override { return move_to(int64_t(data_size) + offset, offset > 0); }
    int tell() override { return position; }
    int at_end() override { return position == data_size; }
    void flush() override { error = !start; }
    // move_to either refuses a size beyond capacity, leaving everything unchanged, or moves there;
    // only on success does the data end become size, shorter or longer.
    void truncate(int size) override {
        move_to(size, false);
        if (!error) data_size = size;
    }

  private:
    void begin(const void *name, int created) {
        // The name is the caller's descriptor, written back when the block grows.
        block = static_cast<VyMemoryBlock *>(const_cast<void *>(name));
        is_new = created;
        byte_order = vy_cpu_byte_order();
        swap = 0;
        error = 0;
        position = 0;
        start = nullptr;
        // A null descriptor or a negative size leaves start null, so every later operation fails.
        if (!block || block->size < 0) return;
        if (created && !block->data)
            block->data = std::malloc(block->size > 0 ? size_t(block->size) : 1);
        start = static_cast<unsigned char *>(block->data);
        capacity = block->size;
        // Opening for reading treats the whole block as data; creating starts empty with the whole
        // block as room.
        data_size = created ? 0 : block->size;
        growth = block->growth;
    }
    int fail() {
        error = 1;
        return 0;
    }
    // Grows the block to hold need bytes: by steps of the growth factor of the capacity
    // before growing, or straight to need when that step is below one byte.
    bool grow(int64_t need) {
        // Example: capacity 100, growth 0.5, need 230 gives step 50 and target 250. With capacity
        // 0 the step is 0, so the target is need itself.
        if (growth <= 0 || need > VY_SIZE_LIMIT) return false;
        int64_t step = int64_t(capacity * double(growth) + 0.5);
        int64_t target = capacity;
        if (step < 1)
            target = need;
        else
            while (target < need) target += step;
        if (target > VY_SIZE_LIMIT) target = need;
        // The block is resized with realloc, so it must come from malloc. On failure the old block
        // and capacity stay as they were.
        auto *grown = static_cast<unsigned char *>(std::realloc(start, size_t(target)));
        if (!grown) return false;
        start = grown;
        capacity = int(target);
        // The new address and size go back into the caller's descriptor, so the caller holds the
        // grown block.
        block->data = start;
        block->size = capacity;
        return true;
    }
    int move_to(int64_t target, bool extend_always) {
        error = 0;
        // A failed move leaves position unchanged and returns 0.
        if (target < 0 || target > capacity) return fail();
        position = int(target);
        if (extend_always || position > data_size) data_size = position;
        return position;
    }

    int data_size = 0;
    int capacity = 0;
    unsigned char *start = nullptr;
    int position = 0;
    int error = 0;
    float growth = 0;
    VyMemoryBlock *block = nullptr;
};

} // namespace

VyByteStream *vy_memory_stream_make() {
    return new VyMemoryStream();
}
