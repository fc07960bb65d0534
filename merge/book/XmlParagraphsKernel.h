// The loop of writeXmlParagraphs, written once over copyToStop and included
// by XmlText.cpp in each namespace that has one (a kernel copy per
// instruction set, and the scalar one). No include guard: that is the point.

// The first character of a line after its blanks, when the line may go the
// quick way: one that firstVisible keeps at once (not a control, and not EF,
// which may start U+FEFF or a character XML forbids) and of up to three
// bytes; else a value above the Basic Multilingual Plane.
inline char32_t plainLineStart(const char *p, const char *end)
{
    constexpr char32_t kNone = 0x110000;
    const auto b = static_cast<unsigned char>(*p);
    if (b < 0x80)
        return kClasses[b] == Plain || kClasses[b] == Escaped ? b : kNone;
    if (b < 0xC2 || b >= 0xF0 || b == 0xEF)
        return kNone;
    if (b < 0xE0)
        return end - p < 2 ? kNone : char32_t(b & 0x1F) << 6 | (p[1] & 0x3F);
    if (end - p < 3)
        return kNone;
    return char32_t(b & 0x0F) << 12 | char32_t(p[1] & 0x3F) << 6 | (p[2] & 0x3F);
}

inline XmlParagraphs writeParagraphs(char *out, const char *outLimit, QByteArrayView text,
                                     const char *readable, qsizetype sliceBytes,
                                     const std::array<std::uint64_t, 0x10000 / 64> &lookCloser,
                                     LineLook needsLook)
{
    const char *p = text.data();
    const char *const end = p + text.size();
    if (!readable || readable < end)
        readable = end;
    while (p < end) {
        // A line without text makes no paragraph.
        if (*p == '\n') {
            ++p;
            continue;
        }
        if (*p == '\r') {
            p += end - p >= 2 && p[1] == '\n' ? 2 : 1;
            continue;
        }
        // Blanks that indent it are kept; a line of blanks is no paragraph.
        const char *visible = p;
        for (; visible < end; ++visible) {
            if (*visible == ' ' || *visible == '\t')
                continue;
            if (end - visible < 3 || visible[0] != '\xE3' || visible[1] != '\x80'
                || visible[2] != '\x80')
                break;
            visible += 2;
        }
        if (visible == end) {
            p = end;
            break;
        }
        if (*visible == '\n' || *visible == '\r') {
            p = visible;
            continue;
        }
        if (out >= outLimit)
            break;
        const char32_t first = plainLineStart(visible, end);
        if (first >= 0x10000
            || ((lookCloser[first / 64] >> (first % 64) & 1) != 0
                && needsLook(QByteArrayView(p, end))))
            break;
        const char *const lineStart = p;
        char *const lineOut = out;
        const char *const sliceEnd = end - p > sliceBytes ? p + sliceBytes : end;
        std::memcpy(out, "<p>", 3);
        out += 3;
        for (;;) {
            p = copyToStop(p, sliceEnd, readable, out);
            while (p < sliceEnd && !kStops[static_cast<unsigned char>(*p)])
                *out++ = *p++;
            // A character that U+FFFE or U+FFFF drops may end past the slice.
            if (p >= sliceEnd && sliceEnd != end)
                return {lineStart, lineOut}; // too long a line for this way
            if (p == end)
                break;
            const auto c = static_cast<unsigned char>(*p);
            if (c == '\n' || c == '\r') {
                p += c == '\r' && end - p >= 2 && p[1] == '\n' ? 2 : 1;
                break;
            }
            if (c == '\t') {
                *out++ = '\t';
                ++p;
            } else if (c == 0xEF) {
                if (isNonCharacter(p, end)) {
                    p += 3;
                } else {
                    *out++ = *p++;
                }
            } else {
                out = writeEscaped(c, out);
                ++p;
            }
        }
        std::memcpy(out, "</p>\n", 5);
        out += 5;
    }
    return {p, out};
}
