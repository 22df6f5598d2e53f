#pragma once
#include <FreeImage.h>

#include <algorithm>
#include <cmath>
#include <random>

// A picture with what photographs have: a smooth sky, a hill line, a textured field and sensor
// noise. The same seed gives the same picture.
inline FIBITMAP* PhotoLikePicture(int w, int h, unsigned seed) {
    std::mt19937 random(seed);
    std::normal_distribution<float> noise(0, 6);
    FIBITMAP* b = FreeImage_Allocate(w, h, 24);
    double phase = seed * 0.7;
    for (int y = 0; y < h; ++y) {
        BYTE* row = FreeImage_GetScanLine(b, y);
        double v = double(y) / h;
        for (int x = 0; x < w; ++x) {
            double u = double(x) / w;
            double hill =
                0.35 + 0.12 * std::sin(u * 9 + phase) + 0.05 * std::sin(u * 31 + phase * 2);
            double texture = 20 * std::sin(x * 0.05 + std::sin(y * 0.03) * 3) * std::cos(y * 0.021);
            float r, g, bl;
            if (v > hill) {  // sky
                r = 90 + 100 * (1 - v);
                g = 140 + 80 * (1 - v);
                bl = 220 + 30 * (1 - v);
            } else {  // land
                r = 60 + texture + 80 * u;
                g = 110 + texture + 40 * v;
                bl = 40 + texture / 2;
            }
            row[3 * x + FI_RGBA_RED] = BYTE(std::clamp(r + noise(random), 0.f, 255.f));
            row[3 * x + FI_RGBA_GREEN] = BYTE(std::clamp(g + noise(random), 0.f, 255.f));
            row[3 * x + FI_RGBA_BLUE] = BYTE(std::clamp(bl + noise(random), 0.f, 255.f));
        }
    }
    return b;
}
