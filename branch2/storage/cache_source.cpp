/*
 * Keeps whole files in a list ordered by last use, each entry with its own read position. Select
 * and Add both put their entry at the front and make it current, and the other calls act on it.
 * m_current equal to end() means no file, so any step that removes entries must not leave it on a
 * removed one.
 */
#include "branch2/storage/cache_source.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "storage/archive_format.h"

namespace branch2 {

bool CCacheSource::Open(const fs::path&, bool) {
  Close();
  return true;
}

void CCacheSource::Close() {
  m_entries.clear();
  m_current = m_entries.end();
}

bool CCacheSource::Select(std::string_view name) {
  auto hit = std::find_if(m_entries.begin(), m_entries.end(),
                          [name](const Entry& e) { return engine::CompareFoldedNames(e.name, name) == 0; });
  if (hit == m_entries.end()) return false;
  // splice relinks the node without moving its bytes, so iterators and data pointers to the entry
  // stay valid.
  m_entries.splice(m_entries.begin(), m_entries, hit);
  m_current = m_entries.begin();
  m_current->pos = 0;
  return true;
}

int32_t CCacheSource::GetSize() const { return HasCurrent() ? static_cast<int32_t>(m_current->data.size()) : -1; }

void CCacheSource::Seek(int32_t position) {
  if (!HasCurrent()) return;
  const int64_t size = static_cast<int64_t>(m_current->data.size());
  // At position 30 of 100, 20 leads to 50 and -40 to 0; the 64-bit sum cannot overflow.
  m_current->pos = static_cast<uint32_t>(std::clamp<int64_t>(m_current->pos + int64_t{position}, 0, size));
}

uint32_t CCacheSource::Read(void* buffer, uint32_t n) {
  uint32_t got = 0;
  if (HasCurrent()) {
    const uint32_t size = static_cast<uint32_t>(m_current->data.size());
    if (m_current->pos < size && n > 0) {
      got = std::min(n, size - m_current->pos);
      std::memcpy(buffer, m_current->data.data() + m_current->pos, got);
      m_current->pos += got;
    }
  }
  return ZeroRest(buffer, got, n);
}

void CCacheSource::SetCapacity(uint32_t n) {
  m_capacity = n;
  while (m_entries.size() > n) {
    // The iterator would dangle after the pop, so the current file ends with its entry.
    if (std::prev(m_entries.end()) == m_current) m_current = m_entries.end();
    m_entries.pop_back();
  }
}

// Does not look for an existing entry of that name; the caller must have missed in Select first.
bool CCacheSource::Add(std::string_view name, CDataSource& source) {
  // With capacity 0 the pop below would remove the very entry just made current.
  if (m_capacity == 0 || name.size() > kMaxNameBytes) return false;
  const int32_t size = source.GetSize();
  if (size < 0) return false;
  Entry e;
  e.name = std::string(name);
  try {
    e.data.resize(static_cast<size_t>(size));
  } catch (const std::bad_alloc&) {
    // The file is then read from its own source.
    return false;
  }
  // Copies from the source's read position, so the file must be freshly selected there.
  source.Read(e.data.data(), static_cast<uint32_t>(size));
  m_entries.push_front(std::move(e));
  m_current = m_entries.begin();
  if (m_entries.size() > m_capacity) m_entries.pop_back();
  return true;
}

const uint8_t* CCacheSource::GetData() const { return HasCurrent() ? m_current->data.data() : nullptr; }

int32_t CCacheSource::Skip(int32_t n) {
  if (!HasCurrent()) return -1;
  int64_t moved = MovedWithin(m_current->pos, n, static_cast<uint32_t>(m_current->data.size()));
  if (moved >= 0) m_current->pos = static_cast<uint32_t>(moved);
  return static_cast<int32_t>(moved);
}

}  // namespace branch2
