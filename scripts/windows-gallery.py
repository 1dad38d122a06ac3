#!/usr/bin/env python3
"""Shows the Windows editor beside the Linux one, page by page, and checks that each is laid out
as on Linux (build/gallery/editor/<page>.png, drawn by scripts/editor-gallery.sh).

- The Windows program opens its window under Wine with its X11 graphics driver, on a virtual
  display of its own; its editor's part of the window, at the Pre page it opens at, is written as
  build/gallery/editor/windows-window-pre.png.
- The Windows tests' gallery (the same pictures as the Linux gallery, drawn by the Windows build of
  the editor under Wine's X11 driver, in build-win/gallery/editor) is copied beside the Linux
  pictures as windows-<page>.png.

The layout check looks at the pictures in 8 x 8 pixel blocks: a block differs where its mean
brightness differs by more than 24 of 255. Text is drawn by each system's own font rasteriser, and
the art behind the pages moves with time and sound (the window gets no sound, the galleries a
tone), so a few blocks may differ; a panel that is missing, moved or drawn at another size makes
many differ (another page: 11 to 17 % of them). A page fails where more than 5 % of its blocks
differ. Needs Debian's python3-pil and xdotool.

usage: windows-gallery.py
"""
import os
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PROGRAM = os.path.join(ROOT, "build-win/tormivex2_artefacts/Release/Standalone/tormivex2.exe")
GALLERY = os.path.join(ROOT, "build/gallery/editor")
WINE = os.path.join(ROOT, "build-win/wine")
PAGES = ["input", "pre", "tone", "post"]
BLOCK = 8
BLOCK_TOLERANCE = 24
MAX_BLOCKS = 0.05  # share of blocks
WINDOWS_GALLERY = os.path.join(ROOT, "build-win/gallery/editor")
WAIT_SECONDS = 120


class Failure(Exception):
    pass


def xdotool(*args):
    done = subprocess.run(["xdotool", *args], capture_output=True, text=True)
    return done.stdout.strip() if done.returncode == 0 else None


def find_window(runner):
    deadline = time.time() + WAIT_SECONDS
    while time.time() < deadline:
        if runner.poll() is not None:
            raise Failure(f"the program ended with status {runner.returncode} before its window showed")
        found = xdotool("search", "--onlyvisible", "--name", "^tormivex2$")
        if found:
            return found.split()[0]
        time.sleep(0.5)
    raise Failure(f"no window within {WAIT_SECONDS} s")


def geometry(window):
    text = xdotool("getwindowgeometry", "--shell", window) or ""
    values = dict(line.split("=", 1) for line in text.splitlines() if "=" in line)
    return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])


def blocks(image):
    from PIL import Image
    grey = image.convert("L")
    return grey.resize((grey.width // BLOCK, grey.height // BLOCK), Image.BOX)


def differing_share(a, b):
    x, y = blocks(a), blocks(b)
    pixels = list(zip(x.getdata(), y.getdata()))
    return sum(1 for p, q in pixels if abs(p - q) > BLOCK_TOLERANCE) / max(1, len(pixels))


def grab_editor(window, size):
    """The editor's part of the window: the window holds the editor and the frame Wine draws
    around it (a caption on top, equal borders elsewhere)."""
    from PIL import ImageGrab
    x, y, w, h = geometry(window)
    shot = ImageGrab.grab(bbox=(x, y, x + w, y + h), xdisplay=os.environ["DISPLAY"]).convert("RGB")
    border = max(0, (w - size[0]) // 2)
    top = max(0, h - size[1] - border)
    return shot, (x + border, y + top), shot.crop((border, top, border + size[0], top + size[1]))


def settle(window, size):
    """Grabs until two grabs a second apart agree as closely as the page allows."""
    previous = None
    for _ in range(20):
        time.sleep(1.0)
        shot, origin, editor = grab_editor(window, size)
        if previous is not None and differing_share(previous, editor) < 0.01:
            return shot, origin, editor
        previous = editor
    return shot, origin, editor


def window_picture(size):
    """Starts the program, waits for its window to settle and returns the editor's picture."""
    env = dict(os.environ, TORMIVEX2_WINE_GRAPHICS="x11")
    os.makedirs(WINE, exist_ok=True)
    with open(os.path.join(WINE, "window.log"), "w") as log:
        runner = subprocess.Popen(["sh", os.path.join(ROOT, "scripts/wine-run.sh"), WINE, "window", PROGRAM], env=env,
                                  stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT)
    try:
        window = find_window(runner)
        _, _, w, h = geometry(window)
        if w < size[0] or h < size[1]:
            raise Failure(f"the window is {w} x {h}, smaller than the editor's {size[0]} x {size[1]} at scale 1")
        return settle(window, size)[2]
    finally:
        subprocess.run(["/usr/lib/wine/wineserver", "-k"], env=dict(os.environ, WINEPREFIX=os.path.join(WINE, "window")),
                       stderr=subprocess.DEVNULL)
        try:
            runner.wait(timeout=60)
        except subprocess.TimeoutExpired:
            runner.kill()


def compare(what, picture, reference, failures):
    if picture.size != reference.size:
        failures.append(f"{what} is {picture.size[0]} x {picture.size[1]}, the Linux picture "
                        f"{reference.size[0]} x {reference.size[1]}")
        return
    share = differing_share(picture, reference)
    print(f"{what}: {share * 100:.1f}% of {BLOCK} x {BLOCK} blocks differ from the Linux picture "
          f"(at most {MAX_BLOCKS * 100:.0f}%)")
    if share > MAX_BLOCKS:
        failures.append(f"{what} differs from the Linux picture in {share * 100:.1f}% of its blocks")


def main():
    from PIL import Image
    if not os.path.exists(PROGRAM):
        raise Failure(f"{PROGRAM} is missing: build first (sh scripts/build-windows.sh)")
    linux, windows = {}, {}
    for page in PAGES:
        for folder, pictures, made_by in ((GALLERY, linux, "sh scripts/editor-gallery.sh"),
                                          (WINDOWS_GALLERY, windows, "the Windows tests")):
            path = os.path.join(folder, f"{page}.png")
            if not os.path.exists(path):
                raise Failure(f"{path} is missing: it is drawn by {made_by}")
            pictures[page] = Image.open(path).convert("RGB")

    failures = []
    for page in PAGES:
        windows[page].save(os.path.join(GALLERY, f"windows-{page}.png"))
        compare(f"the Windows editor's {page} page", windows[page], linux[page], failures)
    window = window_picture(linux["pre"].size)
    window.save(os.path.join(GALLERY, "windows-window-pre.png"))
    compare("the Windows program's window (pre page)", window, linux["pre"], failures)
    if failures:
        raise Failure("\n  ".join(failures))
    print(f"windows gallery: the pages beside the Linux ones in {GALLERY}, laid out as on Linux")


if __name__ == "__main__":
    if os.environ.get("DISPLAY") is None or os.environ.get("TORMIVEX2_PRIVATE_DISPLAY") != os.environ["DISPLAY"]:
        os.execvp("sh", ["sh", os.path.join(ROOT, "scripts/private-display.sh"), "--screen", "2560x1600x24",
                         sys.executable, *sys.argv])
    try:
        main()
    except Failure as e:
        print(f"windows gallery failed: {e}", file=sys.stderr)
        sys.exit(1)
