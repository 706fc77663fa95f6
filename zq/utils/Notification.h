#pragma once

#include <any>

namespace zq::Utils
{
template <typename Hint>
class Broadcaster;

/**
    One notification of a broadcaster: who sends it, what happened (a value of the hint enum) and
    an optional payload. Deliveries that leave the sending thread carry a copy of it.
*/
template <typename Hint>
struct Notification
{
    /** The broadcaster that sends the notification. */
    Broadcaster<Hint>* sender = nullptr;

    /** What happened. */
    Hint hint {};

    /** Extra data of the notification; empty when the hint says everything. */
    std::any payload;
};
} // namespace zq::Utils
