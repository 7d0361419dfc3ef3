#pragma once
// A stream buffer that starts every line with a fixed prefix, so that each message the
// program writes on stderr, whoever writes it, reads "railhop: ...".
#include <streambuf>
#include <string>

namespace railhop {

class PrefixedLines final : public std::streambuf {
public:
    /// Passes what is written on to `target` (which must outlive this), `prefix` first on
    /// every line.
    PrefixedLines(std::streambuf* target, std::string prefix) : target_(target), prefix_(std::move(prefix)) {}

protected:
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        if (atLineStart_ && target_->sputn(prefix_.data(), static_cast<std::streamsize>(prefix_.size())) !=
                                static_cast<std::streamsize>(prefix_.size()))
            return traits_type::eof();
        atLineStart_ = traits_type::to_char_type(c) == '\n';
        return target_->sputc(traits_type::to_char_type(c));
    }
    std::streamsize xsputn(const char* text, std::streamsize count) override {
        for (std::streamsize i = 0; i < count; ++i)
            if (traits_type::eq_int_type(overflow(traits_type::to_int_type(text[i])), traits_type::eof())) return i;
        return count;
    }
    int sync() override { return target_->pubsync(); }

private:
    std::streambuf* target_;
    std::string prefix_;
    bool atLineStart_ = true;
};

}  // namespace railhop
