// One bounded reader over the (pointer, length) of a received body: requests on the server,
// replies and notifications on the client. It never reads past the end; records are copied out
// with memcpy, never by casting the buffer. A field that does not fit reads as missing.
#pragma once

#include <cstdint>
#include <cstring>

namespace proto {

class BodyReader {
public:
  BodyReader(const void* pData, int nLength)
      : m_p(static_cast<const uint8_t*>(pData)), m_n(pData && nLength > 0 ? nLength : 0)
  {
  }

  int length() const { return m_n; }
  bool has(int nOffset, int nBytes) const { return nOffset >= 0 && nBytes >= 0 && nOffset <= m_n - nBytes; }

  // The 32-bit field at the offset; false (and *pValue untouched) when it lies beyond the end.
  bool read_int(int nOffset, int32_t* pValue) const
  {
    if (!has(nOffset, 4))
      return false;
    memcpy(pValue, m_p + nOffset, 4);
    return true;
  }
  int32_t int_at(int nOffset, int32_t nDefault = 0) const
  {
    int32_t v = nDefault;
    read_int(nOffset, &v);
    return v;
  }

  // A whole record at the offset; false when the body is shorter than the record.
  template <class T>
  bool read_record(T* pRecord, int nOffset = 0) const
  {
    if (!has(nOffset, (int)sizeof(T)))
      return false;
    memcpy(pRecord, m_p + nOffset, sizeof(T));
    return true;
  }

  // The leading part of a record that may arrive short (bodies with an optional tail): the
  // bytes there are copied, the rest of the record is zeroed. Answers the bytes copied.
  template <class T>
  int read_prefix(T* pRecord, int nOffset = 0) const
  {
    memset(pRecord, 0, sizeof(T));
    if (nOffset < 0 || nOffset >= m_n)
      return 0;
    int n = m_n - nOffset < (int)sizeof(T) ? m_n - nOffset : (int)sizeof(T);
    memcpy(pRecord, m_p + nOffset, n);
    return n;
  }

  // A text field of nField bytes at the offset, copied into out (of nOut bytes) up to its first
  // zero, the field's end or the body's end, always terminated. A double-byte character that
  // would be cut by the output's size is left out whole.
  void read_text(int nOffset, int nField, char* pOut, int nOut) const
  {
    if (!pOut || nOut <= 0)
      return;
    pOut[0] = 0;
    if (nOffset < 0 || nOffset >= m_n || nField <= 0)
      return;
    int nAvail = m_n - nOffset < nField ? m_n - nOffset : nField;
    int k = 0;
    for (int i = 0; i < nAvail && m_p[nOffset + i]; i++)
      k++;
    if (k > nOut - 1)
      k = nOut - 1;
    // Step back over a lead byte whose trail byte was cut off.
    int nLead = 0;
    for (int i = 0; i < k; i++) {
      if (m_p[nOffset + i] >= 0x81 && m_p[nOffset + i] <= 0xFE) {
        if (i + 1 >= k) {
          nLead = 1;
          break;
        }
        i++;
      }
    }
    k -= nLead;
    memcpy(pOut, m_p + nOffset, k);
    pOut[k] = 0;
  }

private:
  const uint8_t* m_p;
  int m_n;
};

}  // namespace proto
