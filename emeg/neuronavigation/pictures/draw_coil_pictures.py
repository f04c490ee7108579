#!/usr/bin/python3
"""Draws the coil pictures and the two record-button pictures.

Each coil is seen from above: its wings (or one ring for a circular coil),
the handle and a numbered dot at each of its five fiducial pixels. Every
model has a picture on black (the texture: black is transparent) and one
on white (shown for digitizing). Usage: draw_coil_pictures.py <folder>
"""
import os
import sys

from PIL import Image, ImageDraw

# texture file, panel file, width, centre x, centre y, wing offset, wing radius, fiducial pixels
MODELS = [
    ("Coil_Magstim_Fiducials_BGblack.bmp", "Coil_Magstim_Fiducials_BGwhite.bmp", 510, 258, 135, 128, 128,
     [(258, 170), (506, 135), (381, 7), (133, 7), (6, 135)]),
    ("Coil_MC_B70_378_Fiducials_BGblack.bmp", "Coil_MC_B70_378_Fiducials.bmp", 378, 188, 118, 64, 116,
     [(308, 205), (357, 119), (188, 45), (19, 120), (70, 206)]),
    ("Coil_Medtronic_MCF-B65_BGblack.bmp", "Coil_Medtronic_MCF-B65_BGwhite.bmp", 512, 251, 139, 122, 130,
     [(251, 169), (299, 169), (436, 79), (60, 80), (204, 169)]),
    ("Coil_Medtronic_MCF-P-B65_BGblack.bmp", "Coil_Medtronic_MCF-P-B65_BGwhite.bmp", 512, 257, 134, 122, 134,
     [(257, 164), (303, 164), (417, 49), (86, 46), (210, 164)]),
    ("Coil_Medtronic_COOl-B65_BGblack.bmp", "Coil_Medtronic_COOl-B65_BGwhite.bmp", 512, 260, 142, 123, 134,
     [(260, 172), (306, 172), (423, 53), (86, 49), (213, 172)]),
    ("Coil_MagStim_Circular_90mm_BGblack.bmp", "Coil_MagStim_Circular_90mm_BGwhite.bmp", 448, 224, 225, 0, 222,
     [(272, 452), (447, 222), (224, 1), (1, 225), (173, 454)]),
    ("Coil_Medtronic_MCF-125_BGblack.bmp", "Coil_Medtronic_MCF-125_BGwhite.bmp", 385, 197, 184, 128, 128,
     [(196, 212), (345, 187), (195, 24), (44, 183), (196, 296)]),
]


def coil(width, cx, cy, offset, radius, fiducials, background):
    height = max(2 * cy, max(y for _, y in fiducials) + 3)
    image = Image.new("RGB", (width, height), background)
    draw = ImageDraw.Draw(image)
    body, rim = (150, 150, 160), (90, 90, 100)
    draw.rectangle([cx - 14, cy, cx + 14, height - 1], fill=(110, 110, 120))   # the handle
    for x in {cx - offset, cx + offset}:
        draw.ellipse([x - radius, cy - radius, x + radius, cy + radius], fill=body, outline=rim, width=3)
        draw.ellipse([x - radius // 3, cy - radius // 3, x + radius // 3, cy + radius // 3], outline=rim, width=2)
    for i, (x, y) in enumerate(fiducials):
        draw.ellipse([x - 4, y - 4, x + 4, y + 4], fill=(230, 40, 40))
        draw.text((x + 6, min(y + 2, height - 12)), str(i + 1), fill=(230, 200, 0))
    return image


def record(stop):
    image = Image.new("RGB", (79, 28), (60, 60, 60))
    draw = ImageDraw.Draw(image)
    if stop:
        draw.rectangle([8, 7, 22, 21], fill=(220, 30, 30))
        draw.text((30, 8), "STOP", fill=(255, 255, 255))
    else:
        draw.ellipse([8, 7, 22, 21], fill=(40, 200, 60))
        draw.text((30, 8), "START", fill=(255, 255, 255))
    return image


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for black, white, width, cx, cy, offset, radius, fiducials in MODELS:
        coil(width, cx, cy, offset, radius, fiducials, (0, 0, 0)).save(os.path.join(folder, black))
        coil(width, cx, cy, offset, radius, fiducials, (255, 255, 255)).save(os.path.join(folder, white))
    record(False).save(os.path.join(folder, "digitizer_startrecord.png"))
    record(True).save(os.path.join(folder, "digitizer_stoprecord.png"))


if __name__ == "__main__":
    main()
