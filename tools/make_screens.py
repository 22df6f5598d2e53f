#!/usr/bin/env python3
"""Draws the six screen pictures of the Labels page as SVG files in src/resources/screens.

Each picture shows one screen of the dispenser's display at its pixel size, with the default
texts where the page lays its edit fields over them. Positions come from the page layout in
dialog units (x * 6 / 4, y * 13 / 8 pixels), so a change of the layout is followed by running
this script again.
"""
import os

OUT = os.path.join(os.path.dirname(__file__), "..", "src", "resources", "screens")


def px(x, y):
    return x * 6 // 4, y * 13 // 8


def glass(x, y, s=1.0, fill="#9fd3f5", stroke="#1b4f8a"):
    w, h = 22 * s, 28 * s
    return (f'<path d="M{x:.1f},{y:.1f} L{x + w:.1f},{y:.1f} L{x + w * 0.82:.1f},{y + h:.1f} '
            f'L{x + w * 0.18:.1f},{y + h:.1f} Z" fill="{fill}" stroke="{stroke}" stroke-width="1.5"/>')


def snowflake(cx, cy, r=6):
    lines = []
    for dx, dy in ((r, 0), (r * 0.5, r * 0.87), (-r * 0.5, r * 0.87)):
        lines.append(f'<line x1="{cx - dx:.1f}" y1="{cy - dy:.1f}" x2="{cx + dx:.1f}" y2="{cy + dy:.1f}" '
                     'stroke="#2a7fd4" stroke-width="1.5"/>')
    return "".join(lines)


def bubbles(x, y):
    return "".join(f'<circle cx="{x + dx}" cy="{y + dy}" r="{r}" fill="none" stroke="#1b4f8a"/>'
                   for dx, dy, r in ((6, 18, 2), (12, 12, 1.5), (9, 6, 2), (15, 20, 1.5)))


def steam(x, y):
    return "".join(f'<path d="M{x + dx},{y} q4,-5 0,-10 q-4,-5 0,-10" fill="none" stroke="#999" '
                   'stroke-width="1.5"/>' for dx in (5, 11, 17))


def stop(x, y, r=11):
    import math
    pts = " ".join(f"{x + r * math.cos(math.pi / 8 + k * math.pi / 4):.1f},"
                   f"{y + r * math.sin(math.pi / 8 + k * math.pi / 4):.1f}" for k in range(8))
    return (f'<polygon points="{pts}" fill="#d22"/>'
            f'<text x="{x}" y="{y + 3}" font-size="7" font-family="sans-serif" fill="white" '
            'text-anchor="middle" font-weight="bold">STOP</text>')


def text(x, y, t, anchor="start", size=13):
    return (f'<text x="{x}" y="{y}" font-size="{size}" font-family="sans-serif" '
            f'text-anchor="{anchor}" fill="#000">{t}</text>')


def field_text(picture_du, field_du, t, right=False):
    """The default text where the edit field at field_du lies over the picture at picture_du."""
    px0, py0 = px(*picture_du)
    fx, fy, fw = field_du
    x, y = px(fx, fy)
    width = fw * 6 // 4
    return text(x - px0 + (width - 3 if right else 3), y - py0 + 18, t, "end" if right else "start")


def svg(name, w, h, body):
    with open(os.path.join(OUT, name), "w") as f:
        f.write(f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}">'
                f'<rect width="{w}" height="{h}" fill="white" stroke="#888"/>{"".join(body)}</svg>\n')


def main():
    os.makedirs(OUT, exist_ok=True)
    p = (25, 32)
    svg("main.svg", 200, 267, [
        glass(40, 16), field_text(p, (91, 46, 51), "ambient"),
        glass(40, 80), snowflake(72, 84), field_text(p, (92, 86, 53), "chilled"),
        glass(40, 144), bubbles(40, 144), snowflake(72, 148), field_text(p, (93, 126, 49), "sparkling"),
        glass(40, 210, fill="#f29a8a", stroke="#a31d1d"), steam(40, 206),
        field_text(p, (95, 167, 50), "hot")])
    p = (180, 32)
    svg("co2_customizing.svg", 200, 132, [
        glass(40, 14), bubbles(40, 14), field_text(p, (248, 44, 51), "classic"),
        glass(40, 80), bubbles(40, 80), field_text(p, (248, 85, 52), "medium")])
    p = (181, 145)
    svg("co2_empty.svg", 200, 82, [
        glass(30, 22), text(41, 45, "!", "middle", 18),
        field_text(p, (257, 156, 43), "CO2"), field_text(p, (257, 172, 43), "empty")])
    p = (333, 30)
    svg("portion_customizing.svg", 200, 267, [
        glass(40, 18, 1.2), field_text(p, (400, 44, 52), "1,0 l"),
        glass(44, 86, 0.95), field_text(p, (401, 84, 52), "0,5 l"),
        glass(48, 158, 0.7), field_text(p, (402, 126, 51), "0,2 l"),
        stop(100, 235)])
    p = (26, 217)
    svg("hot_water.svg", 200, 267, [
        glass(20, 20, fill="#f29a8a", stroke="#a31d1d"), steam(20, 16),
        field_text(p, (95, 230, 50), "extra hot", right=True),
        glass(20, 88, fill="#f29a8a", stroke="#a31d1d"), steam(20, 84),
        field_text(p, (95, 271, 49), "hot", right=True),
        stop(100, 235)])
    p = (181, 218)
    svg("preheating.svg", 200, 267, [
        field_text(p, (215, 226, 65), "Preheating"), field_text(p, (243, 244, 66), "Ready to use"),
        '<rect x="30" y="80" width="10" height="70" rx="5" fill="white" stroke="#a31d1d" stroke-width="1.5"/>',
        '<circle cx="35" cy="156" r="10" fill="#d22"/>',
        '<rect x="32" y="105" width="6" height="48" fill="#d22"/>',
        glass(110, 110, fill="#f29a8a", stroke="#a31d1d"), steam(110, 106),
        stop(100, 235)])


if __name__ == "__main__":
    main()
