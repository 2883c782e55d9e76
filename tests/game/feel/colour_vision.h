// Colours as players with each kind of colour vision see them: the Machado, Oliveira and
// Fernandes (2009) simulations of protanopia, deuteranopia and tritanopia at full severity,
// applied in linear RGB, and the contrast ratio of two luminances.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "platform/core/math.h"
#include "platform/picture/texture.h"

namespace colour_vision {

using Matrix = std::array<std::array<float, 3>, 3>;
struct Vision {
    const char* name;
    Matrix m;
};
inline const Vision kVisions[] = {
    {"common", {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}},
    {"protanopia",
     {{{0.152286f, 1.052583f, -0.204868f},
       {0.114503f, 0.786281f, 0.099216f},
       {-0.003882f, -0.048116f, 1.051998f}}}},
    {"deuteranopia",
     {{{0.367322f, 0.860646f, -0.227968f},
       {0.280085f, 0.672501f, 0.047413f},
       {-0.011820f, 0.042940f, 0.968881f}}}},
    {"tritanopia",
     {{{1.255528f, -0.076749f, -0.178779f},
       {-0.078411f, 0.930809f, 0.147602f},
       {0.004733f, 0.691367f, 0.303900f}}}},
};

// An sRGB component 0..1 in linear light.
inline float linear(float c) {
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}
inline float linear(std::uint8_t v) {
    return linear(static_cast<float>(v) / 255.0f);
}

// Relative luminance of a linear RGB colour as seen with `vision`.
inline float luminanceLinear(const float (&rgb)[3], const Vision& vision) {
    const float weight[3] = {0.2126f, 0.7152f, 0.0722f};
    float l = 0;
    for (int i = 0; i < 3; ++i) {
        float c = 0;
        for (int j = 0; j < 3; ++j)
            c += vision.m[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] * rgb[j];
        l += weight[i] * std::clamp(c, 0.0f, 1.0f);
    }
    return l;
}

inline float luminance(ck::Rgba8 p, const Vision& vision) {
    const float rgb[3] = {linear(p.r), linear(p.g), linear(p.b)};
    return luminanceLinear(rgb, vision);
}

// An opaque sRGB colour (its alpha is ignored).
inline float luminance(ck::Color c, const Vision& vision) {
    const float rgb[3] = {linear(c.r), linear(c.g), linear(c.b)};
    return luminanceLinear(rgb, vision);
}

inline float contrast(float a, float b) {
    return (std::max(a, b) + 0.05f) / (std::min(a, b) + 0.05f);
}

// `top` drawn over the opaque `under` with its alpha, as the screen blends it (in sRGB).
inline ck::Color over(ck::Color top, ck::Color under) {
    const float a = top.a;
    return {top.r * a + under.r * (1 - a), top.g * a + under.g * (1 - a),
            top.b * a + under.b * (1 - a), 1};
}

}  // namespace colour_vision
