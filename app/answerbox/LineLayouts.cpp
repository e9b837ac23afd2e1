// SPDX-License-Identifier: GPL-3.0-or-later
#include "LineLayouts.h"

QTextLayout* LineLayouts::find(std::uint64_t line) {
    const auto held = m_byLine.find(line);
    if (held == m_byLine.end())
        return nullptr;
    m_uses.splice(m_uses.begin(), m_uses, held->second.use);
    return held->second.layout.get();
}

QTextLayout& LineLayouts::add(std::uint64_t line, std::unique_ptr<QTextLayout> layout) {
    forget(line);
    while (!m_byLine.empty() && m_byLine.size() >= m_capacity) {
        m_byLine.erase(m_uses.back());
        m_uses.pop_back();
    }
    m_uses.push_front(line);
    QTextLayout& added = *layout;
    m_byLine.emplace(line, Held{std::move(layout), m_uses.begin()});
    return added;
}

void LineLayouts::forget(std::uint64_t line) {
    const auto held = m_byLine.find(line);
    if (held == m_byLine.end())
        return;
    m_uses.erase(held->second.use);
    m_byLine.erase(held);
}

void LineLayouts::forgetFrom(std::uint64_t first) {
    for (auto held = m_byLine.begin(); held != m_byLine.end();) {
        if (held->first >= first) {
            m_uses.erase(held->second.use);
            held = m_byLine.erase(held);
        } else {
            ++held;
        }
    }
}

void LineLayouts::clear() {
    m_byLine.clear();
    m_uses.clear();
}
