// Where a tool writes its report: a sink the caller gives (the program's
// standard output, or a protocol's writer), so that the tools print nothing
// by themselves.
#pragma once
#include <cstddef>
#include <functional>

// Receives text as the tool produces it; each call is written (and flushed) whole.
using TextSink = std::function<void(const char* text, size_t length)>;

class Report {
public:
    explicit Report(TextSink sink) : sink(std::move(sink)) {}

    // printf-style; the text is cut to 4095 characters; a newline is appended.
    void line(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // The text as it is, no newline added.
    void text(const char* text);
    // `label` followed by the elapsed time as hh:mm:ss.mmm.
    void elapsedLine(const char* label, double micros);

private:
    TextSink sink;
};

// Standard output, flushed after every piece.
Report& standardReport();
