#!/usr/bin/env python3
"""Writes the sample landmark files of examples/ (one face per file).

Generating model, 2-D, 14 landmarks of a face seen from the front:

  face = mean face
         + the shape change of the individual's family      (family effect)
         + a small shape change of the individual alone     (sd 1.0 units)
  then the whole face is
         tilted by a random angle within +-2 degrees        (head not quite upright),
         scaled by a random factor 0.85..1.20               (camera distance),
         moved by a random offset of up to 40 units         (position in the photo),
  and every landmark gets digitising noise                  (sd 0.4 units).

Three families of four people each (face01..face04, face05..face08,
face09..face12). The families differ in eye spacing, nose length, mouth width
and brow height, each by 6 to 9 units, far more than people of one family
differ, so that the Procrustes distances within a family (at most about 0.25)
stay well below those between families (at least about 0.7), and every tree
method of the program groups each family's faces together.

The analysis standardises each coordinate axis on its own, which removes
shift and scale but not a large tilt; the faces are therefore kept roughly
upright, as in photographs taken for measurement. For the same reason the
family effects are changes of shape that no stretching of one axis undoes
(the third family's wide mouth goes with raised brows, not with wide eyes).

Coordinates are image units with y growing downwards, two decimals. Every
file has a label row and a label column, fields separated by blanks: the
initial choices of the options window read them as they are.

The generator is seeded, so running it again gives the same files:
    python3 tools/make-examples.py
"""

import math
import os
import random

SEED = 20240611
PEOPLE_PER_FAMILY = 4
INDIVIDUAL_SD = 1.0    # shape of the individual alone
MAX_TILT = 2.0         # degrees either way
DIGITISING_SD = 0.4    # placing a landmark on the photograph

# Mean face: (label, x, y), 100 units across the eyes' outer corners.
MEAN_FACE = [
    ("R_eye_outer", -50.0, -30.0),
    ("R_eye_inner", -18.0, -30.0),
    ("L_eye_inner", 18.0, -30.0),
    ("L_eye_outer", 50.0, -30.0),
    ("R_brow_peak", -35.0, -52.0),
    ("L_brow_peak", 35.0, -52.0),
    ("Nose_bridge", 0.0, -28.0),
    ("Nose_tip", 0.0, 15.0),
    ("R_nostril", -14.0, 22.0),
    ("L_nostril", 14.0, 22.0),
    ("R_mouth", -26.0, 48.0),
    ("L_mouth", 26.0, 48.0),
    ("Chin", 0.0, 92.0),
    ("R_jaw", -62.0, 45.0),
]

# Family effects: per landmark label, a change of (dx, dy). Eyes spacing moves
# the eyes outwards symmetrically; nose length moves the tip and nostrils
# down; mouth width and jaw width move those points sideways.
FAMILIES = [
    {"eyes": 8.0, "nose": -8.0, "mouth": -6.0, "brows": 0.0},
    {"eyes": -8.0, "nose": 8.0, "mouth": -6.0, "brows": 0.0},
    {"eyes": 0.0, "nose": 0.0, "mouth": 8.0, "brows": 9.0},
]


def family_change(label, x, effect):
    side = -1.0 if x < 0 else 1.0
    if "eye" in label:
        return side * effect["eyes"], 0.0
    if label in ("Nose_tip", "R_nostril", "L_nostril"):
        return 0.0, effect["nose"]
    if "mouth" in label:
        return side * effect["mouth"], 0.0
    if "brow" in label:
        return 0.0, -effect["brows"]
    if label == "Chin":
        return 0.0, effect["nose"] / 2.0
    return 0.0, 0.0


def make_face(rng, effect):
    tilt = math.radians(rng.uniform(-MAX_TILT, MAX_TILT))
    scale = rng.uniform(0.85, 1.20)
    dx, dy = rng.uniform(-40.0, 40.0), rng.uniform(-40.0, 40.0)
    centre_x, centre_y = 320.0, 240.0  # middle of a 640 x 480 photograph
    rows = []
    for label, x, y in MEAN_FACE:
        fx, fy = family_change(label, x, effect)
        px = x + fx + rng.gauss(0.0, INDIVIDUAL_SD)
        py = y + fy + rng.gauss(0.0, INDIVIDUAL_SD)
        tx = math.cos(tilt) * px - math.sin(tilt) * py
        ty = math.sin(tilt) * px + math.cos(tilt) * py
        rows.append((label,
                     centre_x + dx + scale * tx + rng.gauss(0.0, DIGITISING_SD),
                     centre_y + dy + scale * ty + rng.gauss(0.0, DIGITISING_SD)))
    return rows


def main():
    rng = random.Random(SEED)
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "examples")
    os.makedirs(folder, exist_ok=True)
    number = 0
    for effect in FAMILIES:
        for _ in range(PEOPLE_PER_FAMILY):
            number += 1
            lines = ["FeatureID X Y"]
            lines += ["%s %.2f %.2f" % row for row in make_face(rng, effect)]
            with open(os.path.join(folder, "face%02d.txt" % number), "w", newline="\n") as out:
                out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
