#!/usr/bin/python3
"""Draws the zoom-in and zoom-out button images of the plot widgets into this
folder (run once; the PNGs are committed). Needs python3-pil."""
import os
from PIL import Image, ImageDraw

HERE = os.path.dirname(os.path.abspath(__file__))
S = 8


def icon(name, plus):
    img = Image.new("RGBA", (16 * S, 16 * S), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.ellipse([1 * S, 1 * S, 11 * S, 11 * S], outline=(40, 40, 48, 255), width=int(1.6 * S), fill=(230, 240, 255, 255))
    d.line([9.5 * S, 9.5 * S, 14.5 * S, 14.5 * S], fill=(40, 40, 48, 255), width=int(2.4 * S))
    d.line([3.5 * S, 6 * S, 8.5 * S, 6 * S], fill=(59, 88, 136, 255), width=int(1.4 * S))
    if plus:
        d.line([6 * S, 3.5 * S, 6 * S, 8.5 * S], fill=(59, 88, 136, 255), width=int(1.4 * S))
    img.resize((16, 16), Image.LANCZOS).save(os.path.join(HERE, name))


icon("zoomin.png", True)
icon("zoomout.png", False)
