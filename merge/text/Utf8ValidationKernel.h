// No include guard: Utf8Validation.cpp includes this once per instruction set,
// each time in a namespace whose Vec is that set's vector type (see
// SimdVectors.h).
//
// Vec::bytes bytes at a time by table lookups on the high and low halves of
// each byte and of the byte before it (the method of Keiser and Lemire,
// "Validating UTF-8 in less than one instruction per byte"); the bytes after
// the last whole block are left to isWellFormedTail.
bool isWellFormed(const std::uint8_t *p, const std::uint8_t *end)
{
    using V = Vec::Type;
    const V byte1High = Vec::table(kByte1High.data());
    const V byte1Low = Vec::table(kByte1Low.data());
    const V byte2High = Vec::table(kByte2High.data());
    const V lowNibble = Vec::splat8(0x0F);
    const V thirdByteFloor = Vec::splat8(0xE0 - 0x80);
    const V fourthByteFloor = Vec::splat8(0xF0 - 0x80);
    const V highBit = Vec::splat8(0x80);

    const std::uint8_t *const start = p;
    V previous = Vec::zero();
    V error = Vec::zero();
    for (; end - p >= Vec::bytes; p += Vec::bytes) {
        const V input = Vec::load(p);
        if (Vec::bothAscii(input, previous)) {
            previous = input;
            continue;
        }
        const V prev1 = Vec::before<1>(input, previous);
        const V prev2 = Vec::before<2>(input, previous);
        const V prev3 = Vec::before<3>(input, previous);
        const V special = Vec::lookup(byte1High, Vec::shiftRight4(prev1) & lowNibble)
                          & Vec::lookup(byte1Low, prev1 & lowNibble)
                          & Vec::lookup(byte2High, Vec::shiftRight4(input) & lowNibble);
        const V mustBeContinuation =
            (Vec::subSaturated(prev2, thirdByteFloor) | Vec::subSaturated(prev3, fourthByteFloor))
            & highBit;
        error |= mustBeContinuation ^ special;
        previous = input;
    }
    if (!Vec::isZero(error))
        return false;
    return isWellFormedTail(start, p, end);
}
