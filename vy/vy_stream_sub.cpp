// Byte stream module 3: a view of an open stream from its position at the time of opening,
// in the parent's byte order. Closing it leaves the parent open.
#include "vy/vy_stream.h"

namespace {

// Positions are relative to the parent's position at opening. Only seek_set, tell and truncate add
// or remove that start; reads, writes, size, seek_cur, seek_end and at_end pass straight to the
// parent. So size and seek_end measure the parent's whole data.
class VySubStream : public VyByteStream {
  public:
    int read(void *buffer, int count) override { return parent->read(buffer, count); }
    int write(const void *buffer, int count) override { return parent->write(buffer, count); }
    void open_read(const void *name) override { begin(name, 0); }
    void create_write(const void *name) override { begin(name, 1); }
    void close() override {}
    int size() override { return parent->size(); }
    int failed() override { return !parent || parent->failed(); }
    // Example: opened at parent offset 100, seek_set(20) moves the parent to 120, and tell then
    // gives 20.
    int seek_set(int offset) override { return parent->seek_set(offset + start); }
    int seek_cur(int offset) override { return parent->seek_cur(offset); }
    int seek_end(int offset) override { return parent->seek_end(offset); }
    int tell() override { return parent->tell() - start; }
    int at_end() override { return parent->at_end(); }
    void flush() override { parent->flush(); }
    void truncate(int size) override { parent->truncate(size + start); }

  private:
    void begin(const void *name, int created) {
        // The name is the parent's handle. A null handle, or a handle without a stream, leaves
        // parent null, so failed reports failure.
        auto *handle = static_cast<const VyStreamHandle *>(name);
        parent = handle ? handle->stream : nullptr;
        is_new = created;
        if (!parent) return;
        start = parent->tell();
        byte_order = parent->byte_order;
        swap = parent->swap;
    }

    VyByteStream *parent = nullptr;
    int start = 0;
};

} // namespace

VyByteStream *vy_sub_stream_make() {
    return new VySubStream();
}
