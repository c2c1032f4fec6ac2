#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Dravel's window as a screen reader and a keyboard user meet it.

usage: walk_window.py DRAVEL A11Y_SIM_SERVER

On a private D-Bus session with its own accessibility bus (AT-SPI) and X
server (Xvfb), with simulated chat servers: a bot is set up in Options and
connected by key presses alone; the window is then walked through AT-SPI:
each caption is a push button with its name and Alt shortcut and is pressed
through its action, the user list's rows say user, product and flags, and
Shift+Tab goes back from the input line through the list, the lists' tabs,
the channel box and the chat view to the captions.

Exit status: 0 passed, 1 failed, 77 skipped (a program it needs is missing).
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

SKIP = 77
LAUNCHERS = ("/usr/libexec/at-spi-bus-launcher", "/usr/lib/at-spi2-core/at-spi-bus-launcher",
             "/usr/lib/at-spi-bus-launcher")
INSIDE = "DRAVEL_A11Y_WALK_INSIDE"

CAPTIONS = [("Connect", "c"), ("Disconnect", "d"), ("Options", "o"), ("New Bot", "n"),
            ("Change Bot", "b"), ("Users", "u"), ("Reload Scripts", "r")]


class Failure(Exception):
    pass


def launcher():
    return next((path for path in LAUNCHERS if os.access(path, os.X_OK)), None)


def python_with_pyatspi():
    for python in (sys.executable, "/usr/bin/python3"):
        if python and os.access(python, os.X_OK) and subprocess.call(
                [python, "-c", "import pyatspi"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL) == 0:
            return python
    return None


def outside(args):
    missing = [p for p in ("Xvfb", "xdotool", "dbus-run-session", "dbus-send") if not shutil.which(p)]
    if not launcher():
        missing.append("at-spi-bus-launcher")
    python = python_with_pyatspi()
    if not python:
        missing.append("python3-pyatspi")
    if missing:
        print("skipped: missing " + ", ".join(missing))
        return SKIP
    env = dict(os.environ)
    env[INSIDE] = "1"
    return subprocess.call(["dbus-run-session", "--", python, os.path.abspath(__file__)] + args, env=env)


def wait_for(what, probe, timeout=20.0):
    deadline = time.monotonic() + timeout
    while True:
        try:
            value = probe()
        except Exception:  # an object that went away while it was read
            value = None
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure("gave up waiting for " + what)
        time.sleep(0.1)


class Walk:
    def __init__(self, dravel, server):
        self.dravel = dravel
        self.server = server
        self.tmp = tempfile.mkdtemp(prefix="dravel-a11y-")
        self.procs = []
        self.log = os.path.join(self.tmp, "dravel.log")
        self.scope = None  # the window whose focus is looked at; None: every one

    def start(self, args, **kw):
        proc = subprocess.Popen(args, **kw)
        self.procs.append(proc)
        return proc

    def run(self):
        try:
            self.start_desktop()
            self.start_dravel()
            self.set_up_and_connect_by_keys()
            self.check_user_list()
            self.check_captions()
            self.check_tab_order()
            print("passed")
            return 0
        except Failure as failure:
            print("FAILED: %s" % failure)
            with open(self.log, errors="replace") as log:
                sys.stdout.write(log.read()[-4000:])
            return 1
        finally:
            for proc in reversed(self.procs):
                if proc.poll() is None:
                    proc.terminate()
                    try:
                        proc.wait(5)
                    except subprocess.TimeoutExpired:
                        proc.kill()
                        proc.wait()
            shutil.rmtree(self.tmp, ignore_errors=True)

    # The X server, the accessibility bus and the chat servers.
    def start_desktop(self):
        # The first display number nobody holds; Xvfb's lock settles a race.
        for number in range(90, 400):
            if os.path.exists("/tmp/.X%d-lock" % number) or os.path.exists("/tmp/.X11-unix/X%d" % number):
                continue
            xvfb = self.start(["Xvfb", ":%d" % number, "-screen", "0", "1280x800x24", "-nolisten", "tcp", "-noreset"],
                              stderr=open(self.log, "w"))
            if wait_for("Xvfb on :%d" % number, lambda: xvfb.poll() is not None or os.path.exists(
                    "/tmp/.X11-unix/X%d" % number)) and xvfb.poll() is None:
                break
        else:
            raise Failure("no free X display")
        os.environ["DISPLAY"] = ":%d" % number
        # The socket may come before the server answers: ask it something first
        # (-noreset: the last client leaving must not restart the server under the next).
        wait_for("Xvfb answering on :%d" % number, lambda: subprocess.call(
            ["xdotool", "getmouselocation"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL) == 0)
        self.start([launcher(), "--launch-immediately"], stderr=subprocess.DEVNULL)
        wait_for("the accessibility bus", lambda: subprocess.call(
            ["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
             "org.a11y.Bus.GetAddress"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL) == 0)
        self.servers = self.start([self.server], stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        self.bnls, self.bnet = self.servers.stdout.readline().split()

    def start_dravel(self):
        env = dict(os.environ)
        for key, folder in (("HOME", "home"), ("XDG_CONFIG_HOME", "config"), ("XDG_DATA_HOME", "data"),
                            ("XDG_CACHE_HOME", "cache"), ("XDG_RUNTIME_DIR", "run")):
            env[key] = os.path.join(self.tmp, folder)
            os.makedirs(env[key], mode=0o700)
        env.update(QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1")
        with open(self.log, "a") as log:
            self.start([self.dravel, "--config", os.path.join(self.tmp, "Config.ini")], env=env, stdout=log,
                       stderr=subprocess.STDOUT)
        global pyatspi
        import pyatspi
        from gi.repository import Atspi

        def dravel_app():
            desktop = pyatspi.Registry.getDesktop(0)
            for i in range(desktop.childCount):
                app = desktop.getChildAtIndex(i)
                if app is not None and app.name.lower() == "dravel":
                    return app
            return None

        self.app = wait_for("Dravel on the accessibility bus", dravel_app, 40)
        self.app.set_cache_mask(Atspi.Cache.NONE)
        self.window("Bot 1 - Dravel", 40)

    # The accessible tree.
    def tree(self, root):
        root.clear_cache()
        yield root
        for i in range(root.childCount):
            child = root.getChildAtIndex(i)
            if child is not None:
                yield from self.tree(child)

    # The shown top-level window whose name matches, or None.
    def shown(self, name):
        self.app.clear_cache()
        for i in range(self.app.childCount):
            top = self.app.getChildAtIndex(i)
            top.clear_cache()
            if re.fullmatch(name, top.name) and top.getState().contains(pyatspi.STATE_SHOWING):
                return top
        return None

    def window(self, name, timeout=20.0):
        return wait_for("the window " + name, lambda: self.shown(name), timeout)

    def gone(self, name):
        wait_for("the window %s to close" % name, lambda: self.shown(name) is None)

    def find(self, root, name, role=None):
        for obj in self.tree(root):
            if obj.name == name and (role is None or obj.getRole() == role):
                return obj
        raise Failure("no %s named %r" % (role, name))

    def focused(self):
        # Within the window being worked in: a tab or list row of another
        # window may keep its focused mark while that window is inactive.
        for obj in self.tree(self.scope or self.app):
            if obj.getState().contains(pyatspi.STATE_FOCUSED):
                return obj
        return None

    def chat_text(self):
        chat = self.find(self.main, "Chat")
        return chat.queryText().getText(0, -1)

    # Keys, through the X server. Xvfb runs no window manager: the walk gives a
    # window the input focus as one would, and never clicks.
    def focus_window(self, title):
        ids = wait_for("the X window " + title, lambda: subprocess.run(
            ["xdotool", "search", "--onlyvisible", "--name", title], capture_output=True, text=True).stdout.split())
        subprocess.run(["xdotool", "windowfocus", "--sync", ids[0]], check=True)
        time.sleep(0.2)

    def keys(self, *keys):
        subprocess.run(["xdotool", "key", "--delay", "60"] + list(keys), check=True)

    def type(self, text):
        subprocess.run(["xdotool", "type", "--delay", "30", text], check=True)

    def tab_to(self, name, role=None):
        for _ in range(40):
            self.keys("Tab")
            obj = wait_for("a focused control", self.focused, 5)
            if obj.name.rstrip(":") == name and (role is None or obj.getRole() == role):
                return
        raise Failure("Tab never reached " + name)

    def set_up_and_connect_by_keys(self):
        self.focus_window("^Bot 1 - Dravel$")
        self.keys("alt+o")
        self.scope = self.window("Options for bot 1")
        self.focus_window("^Options for bot 1$")
        first = wait_for("the first field focused", self.focused)
        if first.name.rstrip(":") != "Username":
            raise Failure("Options opened with %r focused" % first.name)
        self.type("alice")
        for field, value in (("Password", "secret"), ("Server", "127.0.0.1:" + self.bnet.decode()),
                             ("Channel", "Test Room"), ("CD-Key", "1234567890123"),
                             ("BNLS Server", "127.0.0.1:" + self.bnls.decode())):
            self.tab_to(field)
            self.type(value)
        self.tab_to("Starcraft", pyatspi.ROLE_RADIO_BUTTON)
        self.keys("space", "Return")
        self.gone("Options for bot 1")
        self.scope = None
        self.focus_window("Dravel$")
        self.keys("alt+c")
        self.main = self.window("alice in Test Room - Dravel", 30)

    def check_user_list(self):
        users = self.find(self.main, "Users in the channel")
        rows = wait_for("the channel's users", lambda: [
            users.getChildAtIndex(i).name for i in range(users.childCount)
            if users.getChildAtIndex(i).getRole() == pyatspi.ROLE_LIST_ITEM
            and users.getChildAtIndex(i).name.lstrip("*").startswith("user")])
        for spoken in ("user0, Starcraft Brood War, operator", "user1, Starcraft", "*user4, Diablo II"):
            if spoken not in rows:
                raise Failure("no row says %r: %r" % (spoken, rows))

    def check_captions(self):
        buttons = {}
        for caption, letter in CAPTIONS:
            button = self.find(self.main, caption, pyatspi.ROLE_PUSH_BUTTON)
            action = button.queryAction()
            names = [action.getName(i) for i in range(action.nActions)]
            if "Press" not in names:
                raise Failure("%s has no press action: %r" % (caption, names))
            binding = action.getKeyBinding(names.index("Press")).lower()
            if "alt" not in binding or not binding.endswith(letter):
                raise Failure("%s's key is %r, not Alt+%s" % (caption, binding, letter.upper()))
            buttons[caption] = (action, names.index("Press"))

        def press(caption):
            action, index = buttons[caption]
            action.doAction(index)

        press("Reload Scripts")
        wait_for("Reload Scripts' line", lambda: "Scripts reloaded" in self.chat_text())
        press("New Bot")
        wait_for("New Bot's line", lambda: "Loaded a new bot: bot 2." in self.chat_text())
        # New Bot shows the new bot; Ctrl+1 goes back to the first.
        self.focus_window("Dravel$")
        self.keys("ctrl+1")
        wait_for("bot 1 on screen", lambda: "Loaded a new bot" not in self.chat_text())
        press("Options")
        self.window("Options for bot 1")
        press("Users")
        self.window("Users - .*")
        # Change Bot's menu is checked in the client's own tests (KeyboardAccess);
        # here its press must leave the window working.
        press("Change Bot")
        time.sleep(0.5)
        self.keys("Escape")
        press("Disconnect")
        wait_for("Disconnect's line", lambda: "Disconnected bot 1" in self.chat_text())
        press("Connect")
        self.main = self.window("alice in Test Room - Dravel", 30)

    def check_tab_order(self):
        self.focus_window("Dravel$")
        self.keys("ctrl+l")
        # A list keeps its current row marked focused: each step asks the control it should reach.
        # Qt names a tab bar after its current tab: the lists' bar reads "Channel", as the channel box does.
        tabs = (pyatspi.ROLE_PAGE_TAB_LIST, pyatspi.ROLE_PAGE_TAB)
        steps = [("Chat input", lambda o: True), ("Users in the channel", lambda o: True),
                 ("Channel", lambda o: o.getRole() == pyatspi.ROLE_PAGE_TAB_LIST),
                 ("Channel", lambda o: o.getRole() not in tabs), ("Chat", lambda o: True),
                 ("Reload Scripts", lambda o: True)]
        for step, (name, kind) in enumerate(steps):
            if step:
                self.keys("shift+Tab")

            def reached():
                return any(o.name == name and kind(o) and o.getState().contains(pyatspi.STATE_FOCUSED)
                           for o in self.tree(self.main))
            try:
                wait_for("Shift+Tab to reach " + name, reached, 5)
            except Failure:
                marked = [o.name + "/" + o.getRoleName() for o in self.tree(self.main)
                          if o.getState().contains(pyatspi.STATE_FOCUSED)]
                raise Failure("Shift+Tab did not reach %s; marked focused: %s" % (name, ", ".join(marked)))


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    if os.environ.get(INSIDE) != "1":
        return outside(sys.argv[1:])
    return Walk(sys.argv[1], sys.argv[2]).run()


if __name__ == "__main__":
    sys.exit(main())
