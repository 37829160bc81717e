#pragma once
// Drives inflate_stream as a reader of a file would: the input arrives `piece` bytes at a time
// behind what is left unread, and the output goes through a window of inflate_history bytes plus
// `room`, flushed at every pause and slid when the room runs short.
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "package/raw_inflate.h"

struct pieces_outcome {
    int result = 0;
    std::vector<uint8_t> out;  // every byte written, also after a failure
    size_t consumed = 0;       // for result 0 and below
};

inline pieces_outcome inflate_in_pieces(const uint8_t* stream, size_t size, size_t capacity, size_t piece, size_t room)
{
    std::vector<uint8_t> in(inflate_stream_input + piece), window(inflate_history + room);
    auto s = std::make_unique<inflate_stream>();
    pieces_outcome o;
    size_t read = 0, fresh = 0;
    s->at = {window.data(), window.data(), nullptr, nullptr, in.data(), in.data(), 0, 0};
    for (;;) {
        const size_t left = static_cast<size_t>(s->at.in_end - s->at.in);
        std::memmove(in.data(), s->at.in, left);
        const size_t add = std::min({piece, size - read, in.size() - left});
        std::memcpy(in.data() + left, stream + read, add);
        read += add;
        s->at.in = in.data();
        s->at.in_end = in.data() + left + add;
        s->input_after = size - read;

        size_t fill = static_cast<size_t>(s->at.out - window.data());
        o.out.insert(o.out.end(), window.data() + fresh, window.data() + fill);
        if (window.size() - fill < inflate_stream_room) {
            std::memmove(window.data(), window.data() + fill - inflate_history, inflate_history);
            fill = inflate_history;
        }
        fresh = fill;
        const size_t capacity_left = capacity - o.out.size();
        const size_t here = std::min(window.size() - fill, capacity_left);
        s->at.out = window.data() + fill;
        s->at.out_end = s->at.out + here;
        s->room_after = capacity_left - here;

        o.result = s->run();
        if (o.result != inflate_paused)
            break;
    }
    o.out.insert(o.out.end(), window.data() + fresh, s->at.out);
    o.consumed = read - s->unused();
    return o;
}
