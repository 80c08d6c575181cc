#include "net/COskCompressor.h"

#include <zlib.h>

#include <cstdlib>
#include <cstring>

#include "afx/afxcoll.h"
#include "net/COskCipher.h"

namespace {

constexpr HRESULT kNoInterface = HRESULT(0x80004002L);
constexpr HRESULT kAccessDenied = HRESULT(0x80070005L);
// {0C733A30-2A1C-11CE-ADE5-00AA0044773D}, the sequential-stream interface.
constexpr GUID kSequentialStreamId = {0x0C733A30, 0x2A1C, 0x11CE, {0xAD, 0xE5, 0x00, 0xAA, 0x00, 0x44, 0x77, 0x3D}};

bool same_id(const GUID& a, const GUID& b) { return memcmp(&a, &b, sizeof(GUID)) == 0; }

// The two ends of the stream loops, in the shape of a sequential stream. They live on the stack
// of one Process call, so nothing is counted.
class SequentialStream {
public:
  virtual HRESULT QueryInterface(const GUID& id, void** object)
  {
    if (!object)
      return E_INVALIDARG;
    if (same_id(id, kSequentialStreamId)) {
      *object = this;
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return kNoInterface;
  }
  virtual ULONG AddRef() { return 1; }
  virtual ULONG Release() { return 1; }
  virtual HRESULT Read(void* buffer, ULONG count, ULONG* done) = 0;
  virtual HRESULT Write(const void* bytes, ULONG count, ULONG* done) = 0;

protected:
  ~SequentialStream() = default;
};

class MemorySource final : public SequentialStream {
public:
  MemorySource(const BYTE* data, ULONG size) : m_data(data), m_size(size) {}
  HRESULT Read(void* buffer, ULONG count, ULONG* done) override
  {
    ULONG n = count < m_size - m_pos ? count : m_size - m_pos;
    if (n)
      memcpy(buffer, m_data + m_pos, n);
    m_pos += n;
    if (done)
      *done = n;
    return S_OK;
  }
  HRESULT Write(const void*, ULONG, ULONG*) override { return kAccessDenied; }

private:
  const BYTE* m_data;
  ULONG m_size;
  ULONG m_pos = 0;
};

class MemorySink final : public SequentialStream {
public:
  explicit MemorySink(ULONG limit) : m_limit(limit) {}
  HRESULT Read(void*, ULONG, ULONG*) override { return kAccessDenied; }
  HRESULT Write(const void* bytes, ULONG count, ULONG* done) override
  {
    if (done)
      *done = 0;
    if (count > m_limit - ULONG(m_bytes.GetSize()))
      return E_FAIL;
    INT_PTR at = m_bytes.GetSize();
    // Doubling steps keep a long stream's copying linear.
    m_bytes.SetSize(at + INT_PTR(count), at > 4096 ? at : 4096);
    if (m_bytes.GetSize() != at + INT_PTR(count))
      return E_FAIL;
    if (count)
      memcpy(m_bytes.GetData() + at, bytes, count);
    if (done)
      *done = count;
    return S_OK;
  }
  INT_PTR size() const { return m_bytes.GetSize(); }
  const BYTE* data() const { return m_bytes.GetData(); }

private:
  CByteArray m_bytes;
  ULONG m_limit;
};

// Writes the sink's bytes into a new heap block.
BOOL hand_out(const MemorySink& sink, BYTE** output, int* outputLength)
{
  if (sink.size() <= 0)
    return FALSE;
  auto* block = static_cast<BYTE*>(malloc(size_t(sink.size())));
  if (!block)
    return FALSE;
  memcpy(block, sink.data(), size_t(sink.size()));
  *output = block;
  *outputLength = int(sink.size());
  return TRUE;
}

constexpr ULONG kDeflateInput = 32768;
constexpr ULONG kDeflateWindow = 4096;
constexpr ULONG kInflateInput = 4096;
constexpr ULONG kInflateWindow = 32768;

// One deflate and one inflate stream per thread, reset between messages: a reset stream makes
// the same bytes as a new one, without a new stream's allocations for every message.
class ZStream {
public:
  explicit ZStream(bool deflating) : m_deflating(deflating) {}
  ~ZStream() { end(); }
  // The thread's stream, reset (or made new); null when zlib cannot make one.
  z_stream* take()
  {
    if (m_ready && (m_deflating ? deflateReset(&m_z) : inflateReset(&m_z)) == Z_OK)
      return &m_z;
    end();
    m_z = {};
    m_ready = (m_deflating ? deflateInit(&m_z, Z_DEFAULT_COMPRESSION) : inflateInit(&m_z)) == Z_OK;
    return m_ready ? &m_z : nullptr;
  }

private:
  void end()
  {
    if (m_ready)
      m_deflating ? deflateEnd(&m_z) : inflateEnd(&m_z);
    m_ready = false;
  }

  z_stream m_z = {};
  bool m_deflating;
  bool m_ready = false;
};

thread_local ZStream t_deflate(true);
thread_local ZStream t_inflate(false);

BOOL compress(const BYTE* input, int inputLength, BYTE** output, int* outputLength)
{
  z_stream* z = t_deflate.take();
  if (!z)
    return FALSE;
  MemorySource source(input, ULONG(inputLength));
  MemorySink sink(0x7FFFFFFFu);
  BYTE block[kDeflateInput];
  BYTE window[kDeflateWindow];
  bool ok = true;
  for (;;) {
    ULONG got = 0;
    if (FAILED(source.Read(block, kDeflateInput, &got)) || got == 0)
      break;
    z->next_in = block;
    z->avail_in = got;
    int status;
    ULONG written;
    do {
      z->next_out = window;
      z->avail_out = kDeflateWindow;
      status = deflate(z, Z_SYNC_FLUSH);
      ULONG produced = kDeflateWindow - z->avail_out;
      written = 0;
      if (FAILED(sink.Write(window, produced, &written)))
        ok = false;
    } while (ok && z->avail_out == 0 && status >= Z_OK);
    if (!ok || status < Z_OK)
      break;
  }
  // No Z_FINISH: the stream stays open, as the receivers expect. The next message resets it.
  z->next_in = z->next_out = nullptr;
  return ok && hand_out(sink, output, outputLength);
}

BOOL decompress(const BYTE* input, int inputLength, BYTE** output, int* outputLength, UINT limit)
{
  z_stream* z = t_inflate.take();
  if (!z)
    return FALSE;
  MemorySource source(input, ULONG(inputLength));
  MemorySink sink(limit);
  BYTE block[kInflateInput];
  auto* window = static_cast<BYTE*>(malloc(kInflateWindow));
  bool ok = window != nullptr;
  bool ended = false;
  while (ok && !ended) {
    ULONG got = 0;
    if (FAILED(source.Read(block, kInflateInput, &got)) || got == 0)
      break;
    z->next_in = block;
    z->avail_in = got;
    int status;
    ULONG room;
    do {
      // Never more than one byte beyond the limit is inflated: past it the message is refused.
      ULONG left = limit - ULONG(sink.size());
      room = left < kInflateWindow ? left + 1 : kInflateWindow;
      z->next_out = window;
      z->avail_out = room;
      status = inflate(z, Z_SYNC_FLUSH);
      if (status == Z_OK || status == Z_STREAM_END || status == Z_BUF_ERROR) {
        if (FAILED(sink.Write(window, room - z->avail_out, nullptr)))
          ok = false;
      }
    } while (ok && z->avail_out == 0 && status == Z_OK);
    if (status == Z_STREAM_END)
      ended = true;
    // A corrupt stream is a failure, not a truncated message.
    else if (status != Z_OK && status != Z_BUF_ERROR)
      ok = false;
  }
  z->next_in = z->next_out = nullptr;
  free(window);
  return ok && hand_out(sink, output, outputLength);
}

}  // namespace

BOOL COskCompressor::Process(const BYTE* input, int inputLength, BYTE** output, int* outputLength, int flags,
                             UINT maxOutput)
{
  if (!(flags & OSK_COMPRESS_ZLIB) || !output || !outputLength || inputLength < 0 || (inputLength && !input))
    return FALSE;
  if (flags & OSK_CODEC_ENCODE)
    return compress(input, inputLength, output, outputLength);
  if (flags & OSK_CODEC_DECODE)
    return decompress(input, inputLength, output, outputLength,
                      maxOutput < UINT(OSK_MAX_MESSAGE_SIZE) ? maxOutput : UINT(OSK_MAX_MESSAGE_SIZE));
  return FALSE;
}
