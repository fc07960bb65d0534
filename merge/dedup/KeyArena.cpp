/*
 * Frees the key block, and grows it with realloc to at least double its capacity and 4096 bytes
 * past the request.
 */
#include "merge/dedup/KeyArena.h"

#include <algorithm>
#include <cstdlib>
#include <new>

KeyArena::~KeyArena()
{
    std::free(m_data);
}

void KeyArena::grow(std::size_t atLeast)
{
    const std::size_t wanted = std::max(m_capacity * 2, m_size + atLeast + 4096);
    auto *data = static_cast<quint8 *>(std::realloc(m_data, wanted));
    if (!data)
        throw std::bad_alloc();
    m_data = data;
    m_capacity = wanted;
}
