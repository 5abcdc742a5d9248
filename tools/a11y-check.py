#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Drives the real window over the accessibility bus, as a screen reader would.

For each screen size it starts the demo (app/run-demo.sh: the window against
the simulated instrument) under a virtual X server and a private D-Bus
session, then
  1. walks the window's accessible tree, as it opens and again filling the
     screen (no window manager maximises it under Xvfb), and checks that every
     button, spin box, combo box, text field, label, plot and menu title that
     is shown lies inside the screen, has a usable size and overlaps no other;
  2. waits for the device search to enable Measure, presses it through the
     accessible action, samples the progress bar's value until the log says
     "Measurement complete", and checks that the bar moved and a sheet
     resistance is shown;
  3. opens Help > About and View License through their menu items and checks
     that both windows are dialogs to accessibility tools.

    tools/a11y-check.py [--build DIR] [--size WxH ...]   (default 1280x680 1366x728)

Exit status: 0 every check passed, 1 a check failed, 77 the accessibility
bus, Xvfb or the AT-SPI bindings are missing here (a skip for ctest).
Uses Debian's python3-gi, gir1.2-atspi-2.0, at-spi2-core, dbus-daemon
(dbus-run-session), xvfb and xdotool (the window's X id, to fill the screen).
"""
import argparse
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from pathlib import Path

SKIP = 77
ROOT = Path(__file__).resolve().parent.parent
DEFAULT_SIZES = ["1280x680", "1366x728"]
STARTUP_SECONDS = 60
RUN_SECONDS = 240
SAMPLE_SECONDS = 0.02
MIN_EXTENT = 8  # a control narrower or lower than this has collapsed


def parse_size(text):
    match = re.fullmatch(r"(\d+)x(\d+)", text)
    if not match:
        raise argparse.ArgumentTypeError(f"not WIDTHxHEIGHT: {text}")
    return int(match.group(1)), int(match.group(2))


def skip(reason):
    print(f"SKIP: {reason}", flush=True)
    sys.exit(SKIP)


# ---------------------------------------------------------------- outer part


def start_x_server(width, height):
    """A virtual X server on a free display (Xvfb picks it), and its display."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{width}x{height}x24",
         "-dpi", "96", "-nolisten", "tcp"],
        pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as pipe:
        display = pipe.readline().strip()
    if not display:
        server.wait()
        return None, None
    return server, f":{display}"


def check_on_screen(args, size, width, height):
    """The inner check's exit status on a new X server of that size; None when
    the server ended before the check did."""
    server, display = start_x_server(width, height)
    if server is None:
        skip("Xvfb did not start")
    command = ["dbus-run-session", "--", sys.executable, str(Path(__file__).resolve()),
               "--inner", "--build", str(args.build), "--size", size]
    try:
        code = subprocess.call(command, env=dict(os.environ, DISPLAY=display),
                               stderr=None if args.verbose else subprocess.DEVNULL)
        died = server.poll() is not None
    finally:
        server.terminate()
        server.wait()
    return None if died and code != 0 else code


def run_outer(args):
    for tool in ("Xvfb", "dbus-run-session", "xdotool"):
        if shutil.which(tool) is None:
            skip(f"{tool} is missing")
    if not (Path(args.build) / "app" / "fpp-main").exists():
        print(f"FAIL: no window program in {args.build}/app", flush=True)
        return 1
    worst = 0
    for size in args.size:
        width, height = parse_size(size)
        print(f"== screen {width}x{height}", flush=True)
        code = check_on_screen(args, size, width, height)
        if code is None:
            # The X server itself went away under the check (on a shared
            # machine another job may end it): that says nothing of the
            # window, so the screen is checked once more on a new server.
            print("  the X server ended during the check; once more on a new one", flush=True)
            code = check_on_screen(args, size, width, height)
        if code is None:
            code = 1
        if code == SKIP:
            return SKIP
        worst = max(worst, 0 if code == 0 else 1)
    print("PASS" if worst == 0 else "FAIL", flush=True)
    return worst


# ---------------------------------------------------------------- inner part


class Failures:
    def __init__(self):
        self.items = []

    def add(self, text):
        self.items.append(text)
        print(f"  FAIL {text}", flush=True)


def atspi():
    try:
        import gi
        gi.require_version("Atspi", "2.0")
        from gi.repository import Atspi
    except (ImportError, ValueError) as error:
        skip(f"the AT-SPI bindings are missing ({error})")
    return Atspi


def accessibility_bus_missing():
    """Why the session bus cannot give the accessibility bus, or None when it can."""
    from gi.repository import Gio, GLib
    try:
        session = Gio.bus_get_sync(Gio.BusType.SESSION, None)
        reply = session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress",
                                  None, GLib.VariantType.new("(s)"), Gio.DBusCallFlags.NONE,
                                  10000, None)
    except GLib.Error as error:
        return error.message
    return None if reply.unpack()[0] else "an empty address"


def name_of(node):
    try:
        return node.get_name() or ""
    except Exception:  # an object that went away while walking
        return ""


def children(node):
    try:
        count = node.get_child_count()
    except Exception:
        return []
    found = []
    for index in range(count):
        try:
            child = node.get_child_at_index(index)
        except Exception:
            child = None
        if child is not None:
            found.append(child)
    return found


def find_application(Atspi, deadline):
    """The window's application on the bus, or None once the deadline passed."""
    while time.monotonic() < deadline:
        desktop = Atspi.get_desktop(0)
        for app in children(desktop):
            app.clear_cache()  # the splash screen may have been its only window
            frames = [c for c in children(app) if c.get_role() == Atspi.Role.FRAME]
            if frames:
                return app, frames[0]
        time.sleep(0.2)
    return None, None


class Tree:
    """The shown controls of a window, with their screen rectangles."""

    def __init__(self, Atspi, frame):
        self.Atspi = Atspi
        R = Atspi.Role
        self.kinds = {
            R.PUSH_BUTTON: "button", R.TOGGLE_BUTTON: "button", R.RADIO_BUTTON: "radio",
            R.CHECK_BOX: "check box", R.SPIN_BUTTON: "spin box", R.COMBO_BOX: "combo box",
            R.TEXT: "text", R.ENTRY: "text", R.LABEL: "label", R.PROGRESS_BAR: "progress",
            R.MENU_ITEM: "menu", R.SLIDER: "slider",
        }
        # Popup lists and menus report themselves as shown while closed.
        self.popups = {R.COMBO_BOX, R.MENU}
        self.controls = []  # (kind, name, rect, path)
        self.frame_rect = self.rect(frame)
        self.walk(frame, ())

    def rect(self, node):
        if node.get_component_iface() is None:
            return None
        extents = node.get_extents(self.Atspi.CoordType.SCREEN)
        return extents.x, extents.y, extents.width, extents.height

    def walk(self, node, path):
        for index, child in enumerate(children(node)):
            try:
                role = child.get_role()
                showing = child.get_state_set().contains(self.Atspi.StateType.SHOWING)
            except Exception:
                continue
            if not showing:
                continue
            name = name_of(child)
            kind = self.kinds.get(role)
            # The plots report themselves as fillers named by their title.
            if kind is None and role == self.Atspi.Role.FILLER and name:
                kind = "plot"
            here = path + (index,)
            if kind is not None:
                self.controls.append((kind, name, self.rect(child), here))
            if role not in self.popups:
                self.walk(child, here)


def inside(rect, width, height):
    x, y, w, h = rect
    return x >= 0 and y >= 0 and x + w <= width and y + h <= height


def overlap(a, b):
    ax, ay, aw, ah = a
    bx, by, bw, bh = b
    return min(ax + aw, bx + bw) > max(ax, bx) and min(ay + ah, by + bh) > max(ay, by)


def check_layout(tree, width, height, failures, stage):
    shown = [c for c in tree.controls if c[2] is not None]
    print(f"  {stage}: window {tree.frame_rect[2]}x{tree.frame_rect[3]} at "
          f"({tree.frame_rect[0]},{tree.frame_rect[1]}), {len(shown)} shown controls", flush=True)
    if not inside(tree.frame_rect, width, height):
        failures.add(f"{stage}: the window {tree.frame_rect} leaves the {width}x{height} screen")
    for kind, name, rect, _ in shown:
        if not inside(rect, width, height):
            failures.add(f"{stage}: {kind} '{name}' at {rect} is off the screen")
        if rect[2] < MIN_EXTENT or rect[3] < MIN_EXTENT:
            failures.add(f"{stage}: {kind} '{name}' collapsed to {rect[2]}x{rect[3]}")
    for i, (kind_a, name_a, rect_a, path_a) in enumerate(shown):
        for kind_b, name_b, rect_b, path_b in shown[i + 1:]:
            nested = path_a == path_b[:len(path_a)] or path_b == path_a[:len(path_b)]
            if not nested and overlap(rect_a, rect_b):
                failures.add(f"{stage}: {kind_a} '{name_a}' {rect_a} overlaps "
                             f"{kind_b} '{name_b}' {rect_b}")
    counts = {}
    for kind, *_ in shown:
        counts[kind] = counts.get(kind, 0) + 1
    print("    " + ", ".join(f"{n} {k}" for k, n in sorted(counts.items())), flush=True)


def find(Atspi, node, role, name=None, pattern=None):
    for child in children(node):
        try:
            child_role = child.get_role()
        except Exception:
            continue
        child_name = name_of(child)
        if child_role == role and (name is None or child_name == name) and (
                pattern is None or re.search(pattern, child_name)):
            return child
        found = find(Atspi, child, role, name, pattern)
        if found is not None:
            return found
    return None


def text_of(Atspi, node):
    node.clear_cache()
    return Atspi.Text.get_text(node, 0, Atspi.Text.get_character_count(node))


def enabled(Atspi, node):
    node.clear_cache()
    return node.get_state_set().contains(Atspi.StateType.ENABLED)


def press(Atspi, node):
    actions = [Atspi.Action.get_action_name(node, i) for i in range(Atspi.Action.get_n_actions(node))]
    index = actions.index("Press") if "Press" in actions else 0
    return Atspi.Action.do_action(node, index)


def wait_for(condition, seconds, step=0.1):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if condition():
            return True
        time.sleep(step)
    return condition()


def x_window(title_pattern):
    """The X window id of the first window whose title matches, or None."""
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", title_pattern],
                           capture_output=True, text=True).stdout.split()
    return found[0] if found else None


def fill_screen(frame_title):
    """What maximising would do, without a window manager."""
    window = x_window(re.escape(frame_title))
    if window is None:
        return False
    subprocess.run(["xdotool", "windowmove", window, "0", "0",
                    "windowsize", window, "100%", "100%"], capture_output=True)
    return True


def check_measurement(Atspi, frame, failures):
    measure = find(Atspi, frame, Atspi.Role.PUSH_BUTTON, "Measure")
    log = find(Atspi, frame, Atspi.Role.TEXT, "Message Log")
    bar = find(Atspi, frame, Atspi.Role.PROGRESS_BAR, "Measurement progress")
    if measure is None or log is None or bar is None:
        failures.add("Measure, the message log or the progress bar is not on the bus")
        return
    if not wait_for(lambda: enabled(Atspi, measure), STARTUP_SECONDS):
        failures.add("Measure never became enabled (no instrument found)")
        print(text_of(Atspi, log), flush=True)
        return
    if not press(Atspi, measure):
        failures.add("the Press action of Measure was refused")
        return
    print("  pressed Measure through its accessible action", flush=True)
    started = time.monotonic()
    samples = []  # (seconds, value, maximum)
    titles = set()
    complete = False
    while time.monotonic() - started < RUN_SECONDS:
        bar.clear_cache()
        if bar.get_state_set().contains(Atspi.StateType.SHOWING):
            sample = (Atspi.Value.get_current_value(bar), Atspi.Value.get_maximum_value(bar))
            if not samples or samples[-1][1:] != sample:
                samples.append((time.monotonic() - started,) + sample)
        frame.clear_cache()
        if name_of(frame).startswith("Measuring"):
            titles.add(re.sub(r"\d", "#", name_of(frame).split(" \u2014 ")[0]))
        if "Measurement complete" in text_of(Atspi, log):
            complete = True
            break
        time.sleep(SAMPLE_SECONDS)
    elapsed = time.monotonic() - started
    shown = samples if len(samples) <= 12 else samples[:6] + samples[-6:]
    trace = ", ".join(f"{t:.1f}s {v:g}/{m:g}" for t, v, m in shown)
    if len(samples) > 12:
        trace = trace.replace(f", {shown[6][0]:.1f}s", f" … ({len(samples)} values) … {shown[6][0]:.1f}s", 1)
    print(f"  progress bar: {trace}", flush=True)
    print(f"  titles during the run: {sorted(titles)}", flush=True)
    if not complete:
        failures.add(f"no \"Measurement complete\" in the log after {elapsed:.0f} s")
        return
    print(f"  \"Measurement complete\" after {elapsed:.1f} s", flush=True)
    values = {v for _, v, _ in samples}
    if len(values) < 2:
        failures.add(f"the progress bar did not move (values seen: {sorted(values)})")
    if not titles:
        failures.add("the window title never said the run was in progress")
    result = find(Atspi, frame, Atspi.Role.LABEL, pattern=r"\d.*\u03a9/square$")
    if result is None:
        failures.add("no sheet resistance in \u03a9/square among the results")
    else:
        print(f"  sheet resistance shown: {name_of(result)}", flush=True)


def check_dialogs(Atspi, app, frame, failures):
    """Help > About and View License open windows that the bus calls dialogs."""
    for item, title in (("About", "About"), ("View License", None)):
        entry = find(Atspi, frame, Atspi.Role.MENU_ITEM, item)
        if entry is None or not press(Atspi, entry):
            failures.add(f"the menu item '{item}' cannot be pressed over the bus")
            continue

        def opened():
            app.clear_cache()
            return [(c.get_role(), name_of(c)) for c in children(app)
                    if c.get_state_set().contains(Atspi.StateType.SHOWING)
                    and (name_of(c) == title if title else "License" in name_of(c))]

        wait_for(opened, 10)
        windows = opened()
        if not windows:
            failures.add(f"'{item}' opened no window")
        for role, name in windows:
            print(f"  '{item}' opens '{name}' with the role {Atspi.Role(role).value_nick}",
                  flush=True)
            if role != Atspi.Role.DIALOG:
                failures.add(f"'{name}' is not a dialog to accessibility tools")


def run_inner(args):
    Atspi = atspi()
    width, height = parse_size(args.size[0])
    failures = Failures()
    home = tempfile.mkdtemp(prefix="a11y-check-")
    # The window goes on this check's own X server, whatever platform the
    # caller's environment names (a test run sets offscreen for the widgets).
    env = dict(os.environ, QT_QPA_PLATFORM="xcb", QT_ACCESSIBILITY="1",
               QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", HOME=home, XDG_CONFIG_HOME=f"{home}/config",
               XDG_DATA_HOME=f"{home}/data")
    with open(f"{home}/demo.log", "wb") as demo_log:
        demo = subprocess.Popen([str(ROOT / "app" / "run-demo.sh"), str(args.build)], env=env,
                                stdout=demo_log, stderr=subprocess.STDOUT, start_new_session=True)
    try:
        # Qt's bridge only reaches a bus started after the program itself (one
        # already running at its start leaves it off the registry here): touch
        # the bus only once the main window is up.
        if not wait_for(lambda: x_window("Teskor") is not None, STARTUP_SECONDS):
            failures.add(f"the window did not appear within {STARTUP_SECONDS} s")
            print(Path(f"{home}/demo.log").read_text(errors="replace"), flush=True)
            return 1
        bus_missing = accessibility_bus_missing()
        if bus_missing:
            skip(f"no accessibility bus ({bus_missing})")
        app, frame = find_application(Atspi, time.monotonic() + STARTUP_SECONDS)
        if frame is None:
            failures.add(f"the window did not appear on the bus within {STARTUP_SECONDS} s")
            print(Path(f"{home}/demo.log").read_text(errors="replace"), flush=True)
            return 1
        title = name_of(frame)
        print(f"  on the bus: '{name_of(app)}', window '{title}'", flush=True)
        # The layout settles once the start-up search has filled the address box.
        measure = find(Atspi, frame, Atspi.Role.PUSH_BUTTON, "Measure")
        wait_for(lambda: measure is not None and enabled(Atspi, measure), STARTUP_SECONDS)
        check_layout(Tree(Atspi, frame), width, height, failures, "as opened")
        if fill_screen(title):
            wait_for(lambda: Tree(Atspi, frame).frame_rect[2:] == (width, height), 5)
            check_layout(Tree(Atspi, frame), width, height, failures, "filling the screen")
        else:
            failures.add("xdotool did not find the window to fill the screen with it")
        check_measurement(Atspi, frame, failures)
        check_dialogs(Atspi, app, frame, failures)
    finally:
        try:
            os.killpg(demo.pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
        try:
            demo.wait(timeout=10)
        except subprocess.TimeoutExpired:
            os.killpg(demo.pid, signal.SIGKILL)
        shutil.rmtree(home, ignore_errors=True)
    print(f"  {'ok' if not failures.items else f'{len(failures.items)} failed'}", flush=True)
    return 0 if not failures.items else 1


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--build", default=str(ROOT / "build"), type=lambda p: Path(p).resolve())
    parser.add_argument("--size", action="append", type=str,
                        help="screen WIDTHxHEIGHT (repeatable; default 1280x680 and 1366x728)")
    parser.add_argument("--verbose", action="store_true", help="show the servers' messages")
    parser.add_argument("--inner", action="store_true", help=argparse.SUPPRESS)
    args = parser.parse_args()
    args.size = args.size or DEFAULT_SIZES
    for size in args.size:
        try:
            parse_size(size)
        except argparse.ArgumentTypeError as error:
            parser.error(str(error))
    sys.exit(run_inner(args) if args.inner else run_outer(args))


if __name__ == "__main__":
    main()
