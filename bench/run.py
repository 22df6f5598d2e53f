#!/usr/bin/env python3
"""Times the program's main work against the tools a technician would otherwise use.

Each case runs ours and the anchor in alternation, several rounds, and prints the medians and
their ratio; the figures are wall-clock times of whole processes unless a case says otherwise.
"""
import os
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.path.join(ROOT, "build")
BENCH = os.path.join(BUILD, "ludrin_bench")
BARE = os.path.join(BUILD, "bare_window")
BARE_FREEIMAGE = os.path.join(BUILD, "bare_window_freeimage")
PAGE = os.path.join(BUILD, "page_window")
ROUNDS = int(os.environ.get("BENCH_ROUNDS", "5"))


def run(cmd, env=None):
    """Wall time in seconds and peak resident memory in MiB of one whole process."""
    start = time.perf_counter()
    proc = subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env)
    out = proc.stdout.read()
    _, status, usage = os.wait4(proc.pid, 0)
    elapsed = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"failed: {' '.join(cmd)}")
    return elapsed, usage.ru_maxrss / 1024.0, out.decode().strip()


def fresh(parent, name):
    path = os.path.join(parent, name)
    shutil.rmtree(path, ignore_errors=True)
    os.makedirs(path)
    return path


def line(case, ours, anchor_name, anchor, unit, target):
    ratio = ours / anchor
    verdict = "for reference" if target is None else \
        f"target <= {target}: {'met' if ratio <= target else 'MISSED'}"
    print(f"{case:<34} ours {ours:9.3f} {unit:<3} {anchor_name:<14} {anchor:9.3f} {unit:<3} "
          f"ratio {ratio:5.2f} ({verdict})")


def photos(work, prefix, count, first_seed):
    """Photo-like 12 MP JPEGs, made once and kept in the work folder."""
    paths = []
    for i in range(count):
        path = os.path.join(work, f"{prefix}{i}.jpg")
        if not os.path.exists(path):
            run([BENCH, "make-photo", "4000", "3000", str(first_seed + i), path])
        paths.append(path)
    return paths


def picture_import(work):
    ours, im, vips = [], [], []
    out = os.path.join(work, "out.bmp")
    for _ in range(ROUNDS):
        for p in photos(work, "photo", 3, 1):
            ours.append(run([BENCH, "import", p, out])[0])
            im.append(run(["convert", p, "-resize", "240x320^", "-gravity", "center", "-extent", "240x320", out])[0])
            vips.append(run(["vipsthumbnail", p, "--size", "240x320", "--smartcrop", "centre", "-o", out])[0])
    o = statistics.median(ours)
    line("picture import, 12 MP JPEG", o * 1000, "ImageMagick", statistics.median(im) * 1000, "ms", 0.4)
    line("", o * 1000, "vipsthumbnail", statistics.median(vips) * 1000, "ms", None)


def import_batch(work):
    batch = photos(work, "batch", 10, 11)
    ours, one, vips, im, ours_mem, workers_mem, one_mem = [], [], [], [], [], [], []
    for _ in range(ROUNDS):
        t, _, out = run([BENCH, "import-batch", "workers"] + batch)
        ours.append(t)
        ours_mem.append(float(out.split()[1]))
        workers_mem.append(float(out.split()[2]))
        t, _, out = run([BENCH, "import-batch", "one-process"] + batch)
        one.append(t)
        one_mem.append(float(out.split()[1]))
        out_dir = fresh(work, "vips")
        vips.append(run(["vipsthumbnail", "--size", "240x320", "--smartcrop", "centre",
                         "-o", os.path.join(out_dir, "%s.jpg")] + batch)[0])
        out_dir = fresh(work, "mogrify")
        im.append(run(["mogrify", "-path", out_dir, "-format", "bmp", "-resize", "240x320^",
                       "-gravity", "center", "-extent", "240x320"] + batch)[0])
    o = statistics.median(ours) * 1000
    line("import, ten 12 MP JPEGs", o, "vipsthumbnail", statistics.median(vips) * 1000, "ms", 0.7)
    line("", o, "mogrify", statistics.median(im) * 1000, "ms", 0.1)
    line("", o, "one process", statistics.median(one) * 1000, "ms", None)
    print(f"{'peak memory while importing':<34} program {statistics.median(ours_mem):.1f} MiB, "
          f"each worker at most {statistics.median(workers_mem):.1f} MiB "
          f"(all in one process: {statistics.median(one_mem):.1f} MiB)")


class LoopCard:
    """An ext4 file system on a loop device, so that a read past the page cache reaches a device,
    as on a card in a reader; without root (or losetup) the work folder stands in for it."""

    def __init__(self, work, size_mb=512):
        self.image = os.path.join(work, "card.img")
        self.mount = os.path.join(work, "card-mount")
        self.device = None
        os.makedirs(self.mount, exist_ok=True)
        if os.geteuid() != 0:
            return
        with open(self.image, "wb") as f:
            f.truncate(size_mb << 20)
        try:
            self.device = subprocess.check_output(
                ["losetup", "-f", "--show", self.image], text=True).strip()
            subprocess.check_call(["mkfs.ext4", "-q", "-F", "-E", "nodiscard", self.device])
            subprocess.check_call(["mount", self.device, self.mount])
        except (OSError, subprocess.CalledProcessError):
            self.close()

    def where(self):
        return "a loop device (ext4)" if self.device else "the work folder (not root: no device)"

    def fresh(self, name):
        return fresh(self.mount, name)

    def close(self):
        subprocess.call(["umount", self.mount], stderr=subprocess.DEVNULL)
        if self.device:
            subprocess.call(["losetup", "-d", self.device])
        self.device = None
        if os.path.exists(self.image):
            os.remove(self.image)


class PacedCard(LoopCard):
    """A loop-device card whose image lives on the tests' FUSE store, which takes writes at a
    fixed pace, as an old card does; None without root or python3-fusepy."""

    def __init__(self, work, name, pace, size_mb=64):
        self.work = fresh(work, name)
        self.store_dir = fresh(self.work, "store")
        control = fresh(self.work, "control")
        self.store = subprocess.Popen(
            ["/usr/bin/python3", os.path.join(ROOT, "tests", "support", "lying_card.py"),
             self.store_dir, str(size_mb << 20), control, str(pace)],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        image = os.path.join(self.store_dir, "card.img")
        for _ in range(100):
            if os.path.exists(image):
                break
            time.sleep(0.05)
        self.image = image
        self.mount = os.path.join(self.work, "mount")
        os.makedirs(self.mount, exist_ok=True)
        self.device = None
        try:
            self.device = subprocess.check_output(["losetup", "-f", "--show", image], text=True).strip()
            subprocess.check_call(["mkfs.ext4", "-q", "-F", "-E", "nodiscard,lazy_itable_init=0",
                                   self.device], stdout=subprocess.DEVNULL)
            subprocess.check_call(["mount", self.device, self.mount])
        except (OSError, subprocess.CalledProcessError):
            self.close()

    def close(self):
        subprocess.call(["umount", self.mount], stderr=subprocess.DEVNULL)
        if self.device:
            subprocess.call(["losetup", "-d", self.device])
        self.device = None
        subprocess.call(["umount", "-l", self.store_dir], stderr=subprocess.DEVNULL)
        self.store.terminate()
        self.store.wait()


def every_card(work):
    """Four slow cards written at once against one: each card is a loop device whose image takes
    writes at 8 MB/s, so that the time is the cards' and not the processor's."""
    if os.geteuid() != 0 or not os.path.exists("/dev/fuse"):
        print("four cards at once: skipped (needs root and FUSE)")
        return
    package = os.path.join(work, "cards-package.zip")
    if not os.path.exists(package):
        run([BENCH, "make-package", package, "16", str(8 * 1024 * 1024)])
    cards = [PacedCard(work, f"paced{i}", 8 << 20) for i in range(4)]
    try:
        if any(c.device is None for c in cards):
            print("four cards at once: skipped (no loop device over FUSE here)")
            return
        one, four = [], []
        for _ in range(ROUNDS):
            roots = [c.fresh("card") for c in cards]
            one.append(float(run([BENCH, "every-card", package, roots[0]])[2]))
            roots = [c.fresh("card") for c in cards]
            four.append(float(run([BENCH, "every-card", package] + roots)[2]))
        line("four cards at once, 8 MB each", statistics.median(four), "one card",
             statistics.median(one), "ms", 1.3)
    finally:
        for c in cards:
            c.close()


def firmware_unpack(work, card):
    package = os.path.join(work, "package.zip")
    if not os.path.exists(package):
        run([BENCH, "make-package", package, "200", str(50 * 1024 * 1024)])
    ours, anchor, read_back = [], [], []
    for _ in range(ROUNDS):
        target = card.fresh("card")
        ours.append(run([BENCH, "unzip", package, target])[0])
        read_back.append(float(run([BENCH, "read-back", os.path.join(target, "firmware")])[2]) / 1000)
        shutil.rmtree(target)
        target = card.fresh("unzipped")
        # unzip leaves its bytes in the page cache; the sync puts them on the medium, as ours does.
        anchor.append(run(["sh", "-c", f"unzip -o -q {package} -d {target} && sync -f {target}"])[0])
        shutil.rmtree(target)
    o, rb = statistics.median(ours) * 1000, statistics.median(read_back) * 1000
    line("firmware unpack, 50 MB, 200 files, verified", o, "unzip + sync",
         statistics.median(anchor) * 1000, "ms", 1.0)
    line("  of it the read-back", rb, "the rest", o - rb, "ms", None)


def slideshow_save(work, photo, card):
    ours, verified, anchor, read_back = [], [], [], []
    source = fresh(work, "slides")
    run([BENCH, "slideshow", photo, "100", source])
    bmps = sorted(os.path.join(source, f) for f in os.listdir(source) if f.endswith(".bmp"))
    for _ in range(ROUNDS):
        out = card.fresh("show")
        verified.append(float(run([BENCH, "slideshow", photo, "100", out, "card"])[2]) / 1000.0)
        read_back.append(float(run([BENCH, "read-back", out])[2]) / 1000.0)
        shutil.rmtree(out)
        out = card.fresh("show")
        ours.append(float(run([BENCH, "slideshow", photo, "100", out])[2]) / 1000.0)
        shutil.rmtree(out)
        copy = card.fresh("copy")
        anchor.append(run(["sh", "-c", f'cp "$@" && sync -f {copy}', "cp"] + bmps + [copy])[0])
        shutil.rmtree(copy)
    v, a = statistics.median(verified) * 1000, statistics.median(anchor) * 1000
    line("slideshow save, 100 slides, verified", v, "cp + sync", a, "ms", 1.2)
    line("  the same save, not read back", statistics.median(ours) * 1000, "cp + sync", a, "ms",
         None)
    line("  of it the read-back", statistics.median(read_back) * 1000, "the save", v, "ms", None)


class CheckCard:
    """A card of `size_mb` free room for the card check: ext4 without reserved blocks on a loop
    device, mounted under /media, where the program finds its cards."""

    def __init__(self, work, size_mb):
        self.image = os.path.join(work, f"check{size_mb}.img")
        self.mount = f"/media/ludrin-bench-check-{size_mb}"
        self.device = None
        with open(self.image, "wb") as f:
            f.truncate((size_mb + size_mb // 16 + 16) << 20)
        try:
            self.device = subprocess.check_output(
                ["losetup", "-f", "--show", self.image], text=True).strip()
            subprocess.check_call(["mkfs.ext4", "-q", "-F", "-m", "0", "-E", "nodiscard",
                                   self.device])
            os.makedirs(self.mount, exist_ok=True)
            subprocess.check_call(["mount", self.device, self.mount])
        except (OSError, subprocess.CalledProcessError):
            self.close()

    def free_mb(self):
        st = os.statvfs(self.mount)
        return st.f_bavail * st.f_frsize / (1 << 20)

    def close(self):
        subprocess.call(["umount", self.mount], stderr=subprocess.DEVNULL)
        if self.device:
            subprocess.call(["losetup", "-d", self.device])
        self.device = None
        if os.path.isdir(self.mount):
            os.rmdir(self.mount)
        if os.path.exists(self.image):
            os.remove(self.image)


def card_check(work):
    """The whole check of a card's free room (fill, read back past the cache, remove) against
    f3write + f3read on the same card; and the check's memory on a card four times the size."""
    if os.geteuid() != 0 or not shutil.which("f3write"):
        print("card check: skipped (needs root and f3)")
        return
    env = dict(os.environ, DBUS_SYSTEM_BUS_ADDRESS="unix:path=/nonexistent",
               HOME=fresh(work, "check-home"))
    ludrin = os.path.join(BUILD, "ludrin")
    card = CheckCard(work, 256)
    try:
        if card.device is None:
            print("card check: skipped (no loop device here)")
            return
        ours, anchor, memory = [], [], []
        for _ in range(ROUNDS):
            t, m, _ = run([ludrin, "check", "--card", card.mount], env)
            ours.append(t)
            memory.append(m)
            t, _, _ = run(["sh", "-c", f"f3write {card.mount} >/dev/null && "
                                       f"f3read {card.mount} >/dev/null && rm -f {card.mount}/*.h2w"])
            anchor.append(t)
        line(f"card check, {card.free_mb():.0f} MB", statistics.median(ours) * 1000,
             "f3write+f3read", statistics.median(anchor) * 1000, "ms", 1.0)
    finally:
        card.close()
    base = run([ludrin, "cards"], env)[1]
    big = CheckCard(work, 1024)
    try:
        if big.device is None:
            return
        big_memory = run([ludrin, "check", "--card", big.mount], env)[1]
    finally:
        big.close()
    small_memory = statistics.median(memory)
    worst = max(small_memory, big_memory) - base
    print(f"{'peak memory of the check':<34} 256 MB {small_memory:7.1f} MiB, 1 GB {big_memory:7.1f} MiB, "
          f"ludrin cards {base:7.1f} MiB  (+{worst:.1f} MiB; target <= +16: "
          f"{'met' if worst <= 16 else 'MISSED'})")


def shown(cmd, env):
    """Milliseconds from the launch to the window shown, as the process reports it, and its memory."""
    t0 = str(time.monotonic_ns())
    _, memory, out = run(cmd[:1] + cmd[1:2] + [t0] + cmd[2:] if cmd[0] == BENCH else [cmd[0], t0], env)
    return float(out.splitlines()[-1]) / 1000.0, memory


def startup(photo):
    env = dict(os.environ, QT_QPA_PLATFORM=os.environ.get("QT_QPA_PLATFORM", "offscreen"))
    ours, bare, ours_mem, bare_mem, slides_mem, freeimage, page = [], [], [], [], [], [], []
    # Start-up varies by several milliseconds from run to run on a busy machine, as much for the
    # anchors as for the program: four times the rounds, each pair run back to back.
    for _ in range(4 * ROUNDS):
        t, m = shown([BENCH, "window"], env)
        ours.append(t)
        ours_mem.append(m)
        page.append(shown([PAGE], env)[0])
        t, m = shown([BARE], env)
        bare.append(t)
        bare_mem.append(m)
        freeimage.append(shown([BARE_FREEIMAGE], env)[0])
    for _ in range(ROUNDS):
        slides_mem.append(shown([BENCH, "window", photo, "100"], env)[1])
    line("start-up to the window shown", statistics.median(ours) * 1000, "first page",
         statistics.median(page) * 1000, "ms", 1.15)
    line("", statistics.median(ours) * 1000, "bare Qt window", statistics.median(bare) * 1000, "ms",
         None)
    line("", statistics.median(ours) * 1000, "+ FreeImage", statistics.median(freeimage) * 1000, "ms",
         None)
    b, o, s = statistics.median(bare_mem), statistics.median(ours_mem), statistics.median(slides_mem)
    print(f"{'peak memory':<34} ours {o:9.1f} MiB bare window {b:9.1f} MiB  "
          f"(+{o - b:.1f} MiB; target <= +20: {'met' if o - b <= 20 else 'MISSED'})")
    print(f"{'peak memory with 100 slides':<34} ours {s:9.1f} MiB  (+{(s - o) / 100:.3f} MiB per slide; "
          f"target <= 0.25: {'met' if (s - o) / 100 <= 0.25 else 'MISSED'})")


def main():
    work = os.path.join(tempfile.gettempdir(), "ludrin-bench")
    os.makedirs(work, exist_ok=True)
    print(f"machine: {os.cpu_count()} cores, {os.uname().machine}, {os.uname().release}; "
          f"{ROUNDS} rounds, medians")
    picture_import(work)
    import_batch(work)
    card = LoopCard(work)
    print(f"stores onto {card.where()}")
    try:
        firmware_unpack(work, card)
        photo = os.path.join(work, "photo0.jpg")
        slideshow_save(work, photo, card)
    finally:
        card.close()
    every_card(work)
    card_check(work)
    small = os.path.join(work, "small.jpg")  # the 100-slide case measures slides, not one big decode
    if not os.path.exists(small):
        run([BENCH, "make-photo", "1024", "768", "9", small])
    startup(small)


if __name__ == "__main__":
    main()
