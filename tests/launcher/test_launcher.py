#!/usr/bin/env python3
"""Tests of launcher/zentravo-linux against fake Steam trees.

Each fixture under fixtures/ is a player's home folder: Steam roots, libraries, compatdata
prefixes with save folders, a fake Proton. A test copies one into a temporary folder (writing the
copy's own path where the files say @HOME@, as Steam writes absolute paths) and runs the launcher
with HOME pointing there, so no real Steam folder or save is ever looked at.

    python3 tests/launcher/test_launcher.py [-v]
"""

import collections
import contextlib
import io
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import textwrap
import time
import types
import unittest
from typing import Callable, Dict, List, Optional, Tuple
from unittest import mock

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURES = os.path.join(HERE, "fixtures")
LAUNCHER = os.path.join(HERE, "..", "..", "launcher", "zentravo-linux")
SAVE = "AppData/LocalLow/Quorvel/Vexalia/Archives"


def load_launcher():
    # The launcher has no .py ending: read it as a module by hand.
    module = types.ModuleType("zentravo_linux")
    module.__file__ = LAUNCHER
    sys.modules[module.__name__] = module  # where its dataclasses look their module up
    with open(LAUNCHER, encoding="utf-8") as source:
        exec(compile(source.read(), LAUNCHER, "exec"), module.__dict__)
    return module


launcher = load_launcher()

# Records how it was called, as the fake Proton does.
FAKE_WINE = """#!/bin/sh
{
  for arg in "$@"; do printf 'arg=%s\\n' "$arg"; done
  printf 'WINEPREFIX=%s\\nUSER=%s\\nLOGNAME=%s\\nWINEDEBUG=%s\\n' \
    "${WINEPREFIX-<unset>}" "${USER-<unset>}" "${LOGNAME-<unset>}" "${WINEDEBUG-<unset>}"
} >"$ZT_FAKE_WINE_LOG"
exit 5
"""


class Home:
    """A copy of one fixture as a home folder, with a bin folder holding a fake wine."""

    def __init__(self, test, fixture=None):
        self.tmp = tempfile.mkdtemp(prefix="zt-launcher-")
        test.addCleanup(shutil.rmtree, self.tmp)
        self.path = os.path.join(self.tmp, "home")
        if fixture:
            shutil.copytree(os.path.join(FIXTURES, fixture), self.path, symlinks=True)
            for folder, _, files in os.walk(self.path):
                for name in files:
                    if name in ("libraryfolders.vdf", "config_info"):
                        self._fill_in(os.path.join(folder, name))
        else:
            os.makedirs(self.path)
        self.bin = os.path.join(self.tmp, "bin")
        os.makedirs(self.bin)
        self.wine = os.path.join(self.bin, "wine")
        with open(self.wine, "w") as f:
            f.write(FAKE_WINE)
        os.chmod(self.wine, 0o755)
        self.exe = os.path.join(self.tmp, "Zentravo.exe")
        with open(self.exe, "wb") as f:
            f.write(b"MZ")
        self.wine_log = os.path.join(self.tmp, "wine.log")
        self.proton_log = os.path.join(self.tmp, "proton.log")
        self.runtime_log = os.path.join(self.tmp, "runtime.log")

    def _fill_in(self, path):
        with open(path, encoding="utf-8") as f:
            text = f.read()
        with open(path, "w", encoding="utf-8") as f:
            f.write(text.replace("@HOME@", self.path))

    def at(self, *parts):
        return os.path.join(self.path, *parts)

    def env(self, **extra):
        env = {"HOME": self.path, "PATH": self.bin + ":/usr/bin:/bin", "USER": "tester",
               "LANG": "C.UTF-8", "ZT_FAKE_WINE_LOG": self.wine_log,
               "ZT_FAKE_PROTON_LOG": self.proton_log, "ZT_FAKE_RUNTIME_LOG": self.runtime_log}
        env.update(extra)
        return {k: v for k, v in env.items() if v is not None}

    def touch_saves(self, archives, seconds_ago):
        """Sets the modification time of a save folder and everything in it."""
        stamp = time.time() - seconds_ago
        for folder, dirs, files in os.walk(archives):
            for name in dirs + files:
                os.utime(os.path.join(folder, name), (stamp, stamp))
        os.utime(archives, (stamp, stamp))

    def log(self, path):
        with open(path, encoding="utf-8") as f:
            return f.read().splitlines()


def run_cli(home, args, **env):
    """The launcher as a player runs it: its own process."""
    return subprocess.run([sys.executable, LAUNCHER] + args, env=home.env(**env),
                          capture_output=True, text=True, timeout=60)


def run_in_process(home, args, game_pids=(), **env):
    """The launcher in this process, with the process list of the machine replaced, so that a
    game (or another test's stand-in for it) running elsewhere on this machine does not matter."""
    out, err = io.StringIO(), io.StringIO()
    with mock.patch.dict(os.environ, home.env(**env), clear=True), \
            mock.patch.object(launcher, "game_processes", return_value=list(game_pids)), \
            contextlib.redirect_stdout(out), contextlib.redirect_stderr(err):
        code = launcher.run(args)
    return code, out.getvalue(), err.getvalue()


def compat(home, *parts):
    return home.at(*parts, "steamapps", "compatdata")


class DryRunTest(unittest.TestCase):
    """Which prefix, user and runner the launcher picks in each kind of Steam set-up."""

    def check(self, result, expect, absent=()):
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertNotIn("Traceback", result.stderr)
        for text in expect:
            self.assertIn(text, result.stdout)
        for text in absent:
            self.assertNotIn(text, result.stdout)
        self.assertTrue(result.stdout.rstrip().endswith("--dry-run：没有启动任何程序。"))

    def test_steam_setups(self):
        cases = [
            # fixture, the prefix (under HOME), the user, the runner, text that must be absent
            ("default", ".local/share/Steam/steamapps/compatdata/3141590/pfx", "steamuser",
             "运行方式：Proton（{home}/.local/share/Steam/steamapps/common/Proton 8.0）",
             "另有带存档的前缀"),
            ("flatpak", ".var/app/com.valvesoftware.Steam/.local/share/Steam/steamapps/compatdata/"
             "3141590/pfx", "steamuser", "运行方式：Wine（{bin}/wine）", "另有带存档的前缀"),
            ("two-libraries", 'media/SD Card "Games"/steamapps/compatdata/3141590/pfx',
             "steamuser", "运行方式：Wine（{bin}/wine）", "另有带存档的前缀"),
            ("mixed-case", ".steam/debian-installation/SteamApps/compatdata/3141590/pfx",
             "steamuser", "运行方式：Wine（{bin}/wine）", "另有带存档的前缀"),
            ("wine-home", ".wine", "player", "运行方式：Wine（{bin}/wine）", "Steam 游戏编号"),
        ]
        for fixture, pfx, user, runner, absent in cases:
            with self.subTest(fixture):
                home = Home(self, fixture)
                # Only the default tree holds a Proton; the others are run with system Wine.
                wine = [] if fixture == "default" else ["--wine"]
                result = run_cli(home, ["--dry-run"] + wine + [home.exe])
                self.check(result, ["前缀：%s\n" % home.at(pfx), "Windows 用户：%s\n" % user,
                                    runner.format(bin=home.bin, home=home.path)], [absent])

    def test_default_root_uses_the_games_proton(self):
        home = Home(self, "default")
        result = run_cli(home, ["--dry-run", home.exe])
        proton = home.at(".local/share/Steam/steamapps/common/Proton 8.0/proton")
        self.check(result, [
            "config_info 指明游戏上次使用的 Proton",
            "命令：'%s' runinprefix %s\n" % (proton, home.exe),
            "环境：STEAM_COMPAT_DATA_PATH=%s STEAM_COMPAT_CLIENT_INSTALL_PATH=%s "
            "STEAM_COMPAT_LIBRARY_PATHS=%s WINEDEBUG=-all\n"
            % (compat(home, STEAM) + "/3141590", home.at(STEAM), home.at(STEAM))])

    def test_save_path_matched_in_any_letter_case(self):
        home = Home(self, "mixed-case")
        result = run_cli(home, ["--dry-run", "--wine", home.exe])
        self.check(result, ["存档在 %s" % home.at(
            ".steam/debian-installation/SteamApps/compatdata/3141590/pfx/Drive_C/Users/steamuser/"
            "appdata/LOCALLOW/quorvel/VEXALIA/archives")])

    def test_prefix_in_another_library_than_the_game(self):
        home = Home(self, "two-libraries")
        result = run_cli(home, ["--dry-run", "--wine", home.exe])
        self.check(result, ["Steam 游戏编号：3141590；库：%s" % home.at('media/SD Card "Games"')])

    def test_older_flatpak_root(self):
        home = Home(self, "flatpak")
        flatpak = home.at(".var/app/com.valvesoftware.Steam")
        os.makedirs(os.path.join(flatpak, "data"))
        os.rename(os.path.join(flatpak, ".local/share/Steam"), os.path.join(flatpak, "data/Steam"))
        result = run_cli(home, ["--dry-run", "--wine", home.exe])
        self.check(result, ["前缀：%s\n" % os.path.join(
            flatpak, "data/Steam/steamapps/compatdata/3141590/pfx")])

    def test_steam_dir_names_a_root_outside_the_usual_places(self):
        home = Home(self, "default")
        root = home.at(".local/share/Steam")
        os.rename(root, home.at("Steam elsewhere"))
        shutil.rmtree(home.at(".steam"))
        result = run_cli(home, ["--dry-run", home.exe], STEAM_DIR=home.at("Steam elsewhere"))
        self.check(result, ["前缀：%s\n" % home.at("Steam elsewhere/steamapps/compatdata/3141590/pfx")])

    def test_newest_save_wins_and_the_others_are_listed(self):
        cases = [
            # seconds since the last save of 3141590 and of 3141600, the one chosen, the other
            (60, 3600, "3141590", "3141600"),
            (3600, 60, "3141600", "3141590"),
        ]
        for old_age, new_age, chosen, other in cases:
            with self.subTest(chosen=chosen):
                home = Home(self, "two-prefixes")
                root = compat(home, ".local/share/Steam")
                home.touch_saves(os.path.join(root, "3141590/pfx/drive_c/users/steamuser", SAVE),
                                 old_age)
                home.touch_saves(os.path.join(root, "3141600/pfx/drive_c/users/steamuser", SAVE),
                                 new_age)
                result = run_cli(home, ["--dry-run", "--wine", home.exe])
                self.check(result, [
                    "前缀：%s\n" % os.path.join(root, chosen, "pfx"),
                    "这个的存档（ini.txt）最新",
                    "另有带存档的前缀（选用时加上行首的选项）：\n  --appid %s：%s" % (
                        other, os.path.join(root, other, "pfx"))])

    def test_appid_chooses_an_older_prefix(self):
        home = Home(self, "two-prefixes")
        root = compat(home, ".local/share/Steam")
        home.touch_saves(os.path.join(root, "3141590/pfx/drive_c/users/steamuser", SAVE), 3600)
        result = run_cli(home, ["--dry-run", "--wine", "--appid", "3141590", home.exe])
        self.check(result, ["前缀：%s\n" % os.path.join(root, "3141590", "pfx"),
                            "用 --appid 3141590 选定", "--appid 3141600："])
        missing = run_cli(home, ["--appid", "42", home.exe], DISPLAY=":0")
        self.assertEqual(missing.returncode, 1)
        self.assertEqual(missing.stderr.count("\n"), 1, missing.stderr)
        self.assertIn("3141590、3141600", missing.stderr)

    def test_user_folder_name_that_is_not_utf8(self):
        home = Home(self, "wine-home")
        users = os.fsencode(home.at(".wine/drive_c/users"))
        os.rename(os.path.join(users, b"player"), os.path.join(users, b"\xd5\xc5\xc8\xfd"))
        # As in a player's UTF-8 terminal, where Python's output is strict about encoding.
        result = subprocess.run([sys.executable, LAUNCHER, "--dry-run", home.exe],
                                env=home.env(LANG="en_US.UTF-8", PYTHONIOENCODING="utf-8"),
                                capture_output=True, timeout=60)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("Windows 用户：".encode() + b"\xd5\xc5\xc8\xfd\n", result.stdout)
        self.assertIn(b"USER=\xd5\xc5\xc8\xfd", result.stdout)

    def test_wineprefix_wins_over_steam(self):
        home = Home(self, "default")
        other = Home(self, "wine-home")
        result = run_cli(home, ["--dry-run", home.exe], WINEPREFIX=other.at(".wine"))
        self.check(result, ["前缀：%s\n" % other.at(".wine"), "原因：WINEPREFIX 已设置",
                            "Windows 用户：player\n", "USER=player"])

    def test_no_saves_anywhere(self):
        for fixture in ("none", None):
            with self.subTest(fixture):
                home = Home(self, fixture)
                result = run_cli(home, ["--dry-run", home.exe])
                self.assertEqual(result.returncode, 1)
                self.assertEqual(result.stderr, "")
                for cause in ("真正运行时会拒绝：没有找到游戏存档", "游戏还没有用 Proton 运行过",
                              "还没有存档", "Flatpak", "WINEPREFIX"):
                    self.assertIn(cause, result.stdout)
                live = run_cli(home, [home.exe], DISPLAY=":0")
                self.assertEqual((live.returncode, live.stdout), (1, ""))
                self.assertIn("zentravo-linux：没有找到游戏存档", live.stderr)

    def test_broken_or_empty_vdf(self):
        home = Home(self, "broken-vdf")
        result = run_cli(home, ["--dry-run", "--wine", home.exe])
        self.check(result, ["前缀：%s\n" % os.path.join(
            compat(home, ".local/share/Steam"), "3141590", "pfx")])
        steam = home.at(".local/share/Steam")
        self.assertIn("无法读取 %s/steamapps/libraryfolders.vdf：第 5 行：引号没有闭合" % steam,
                      result.stdout)
        self.assertIn("无法读取 %s/config/libraryfolders.vdf：文件是空的" % steam, result.stdout)


STEAM = ".local/share/Steam"
SD_CARD = "run/media/SD 卡"
FLATPAK_STEAM = ".var/app/com.valvesoftware.Steam/.local/share/Steam"
FAKE_PROTON = os.path.join(FIXTURES, "default", STEAM, "steamapps/common/Proton 8.0/proton")

# Records how it was called, as a Steam Linux Runtime's `run` would be.
FAKE_RUNTIME = """#!/bin/sh
{
  for arg in "$@"; do printf 'arg=%s\\n' "$arg"; done
  env | grep '^STEAM_COMPAT_' | LC_ALL=C sort
} >"$ZT_FAKE_RUNTIME_LOG"
exit 4
"""


def write(path, text="", mode=0o644):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    os.chmod(path, mode)


def add_slots(home, pfx, user="steamuser", slots=("公司一",), age=600, ini=True):
    """Slot folders under the user's save folder; the ini.txt files `age` seconds old."""
    archives = os.path.join(home.at(pfx), "drive_c/users", user, SAVE)
    os.makedirs(archives, exist_ok=True)
    for slot in slots:
        os.makedirs(os.path.join(archives, slot), exist_ok=True)
        if ini:
            write(os.path.join(archives, slot, "ini.txt"), "cashAmount=1\n")
    home.touch_saves(archives, age)
    return archives


def add_prefix(home, library, appid, version=None, proton=None, **slots):
    """compatdata/<appid> in a library, its version file and its config_info naming `proton`
    (a path as written, under HOME unless absolute), and slots in its pfx."""
    compat_dir = os.path.join(library, "steamapps/compatdata", appid)
    os.makedirs(home.at(compat_dir, "pfx"), exist_ok=True)
    if version:
        write(home.at(compat_dir, "version"), version + "\n")
    if proton:
        write(home.at(compat_dir, "config_info"), "%s\n%s/files/share/fonts/\n" % (
            version or "8.0-105", os.path.join(home.path, proton)))
    if slots:
        add_slots(home, os.path.join(compat_dir, "pfx"), **slots)
    return home.at(compat_dir)


def add_proton(home, folder, prefix_version, runtime=None):
    """A fake Proton in `folder` (under HOME) making prefixes of `prefix_version`, whose
    toolmanifest.vdf asks for the runtime with app id `runtime`."""
    with open(FAKE_PROTON, encoding="utf-8") as f:
        script = f.read().replace('"8.0-105"', '"%s"' % prefix_version)
    write(home.at(folder, "proton"), script, 0o755)
    manifest = '"manifest"\n{\n  "version" "2"\n  "commandline" "/proton %verb%"\n'
    if runtime:
        manifest += '  "require_tool_appid" "%s"\n' % runtime
    write(home.at(folder, "toolmanifest.vdf"), manifest + '  "use_sessions" "1"\n}\n')
    return home.at(folder)


def add_runtime(home, library, folder="SteamLinuxRuntime_sniper", appid="1628350"):
    write(home.at(library, "steamapps/appmanifest_%s.acf" % appid),
          '"AppState"\n{\n  "appid" "%s"\n  "installdir" "%s"\n}\n' % (appid, folder))
    write(home.at(library, "steamapps/common", folder, "run"), FAKE_RUNTIME, 0o755)
    return home.at(library, "steamapps/common", folder)


def list_libraries(home, root, *libraries):
    blocks = "".join('  "%d" { "path" "%s" }\n' % (i, path)
                     for i, path in enumerate([home.at(root)] + list(libraries)))
    write(home.at(root, "steamapps/libraryfolders.vdf"), '"libraryfolders"\n{\n%s}\n' % blocks)


def report_environment(report):
    """The variables of a dry run's "环境：" line, each with its whole value."""
    lines = [line for line in report.splitlines() if line.startswith("环境：")]
    if not lines:
        return {}
    return dict(word.split("=", 1) for word in shlex.split(lines[0][len("环境："):]))


def default_pfx(home):
    return compat(home, STEAM) + "/3141590/pfx"


def proton_gone(home):
    shutil.rmtree(home.at(STEAM, "steamapps/common/Proton 8.0"))


def unreadable(*paths):
    """Listing these folders fails with EACCES, as for another user's folder (the tests may
    run as root, whom no permission stops)."""
    real_listing = launcher.listing

    def listing(folder):
        if os.path.realpath(folder) in {os.path.realpath(p) for p in paths}:
            raise PermissionError(13, "Permission denied", folder)
        return real_listing(folder)
    return mock.patch.object(launcher, "listing", listing)


def layout_empty_newer_archives(home):
    add_slots(home, default_pfx(home), slots=("公司一", "Slot A"), age=3600)
    add_prefix(home, STEAM, "3141600", slots=("空的一", "空的二"), age=10, ini=False)
    os.makedirs(os.path.join(add_prefix(home, STEAM, "3141601"), "pfx/drive_c/users/steamuser",
                             SAVE))


def layout_newest_ini_ranks(home):
    archives = add_slots(home, default_pfx(home), age=60)
    os.utime(archives, (time.time() - 7200,) * 2)
    os.utime(os.path.join(archives, "公司一"), (time.time() - 7200,) * 2)
    newer_folder = add_slots(home, add_prefix(home, STEAM, "3141600") + "/pfx", age=600)
    os.utime(newer_folder, None)


def layout_deck_newer(home):
    add_slots(home, default_pfx(home), age=3600)
    add_slots(home, default_pfx(home), user="deck", slots=("手动复制",), age=60)


def layout_deck_linked(home):
    users = os.path.join(default_pfx(home), "drive_c/users")
    os.symlink("steamuser", os.path.join(users, "deck"))
    os.utime(os.path.join(users, "deck"), None, follow_symlinks=False)


def layout_wineprefix_without_saves(home):
    os.makedirs(home.at("Games/empty/drive_c/users/tester/AppData"))


def layout_missing_and_unreadable_library(home):
    list_libraries(home, STEAM, home.at("media/sdcard"), home.at("SSD"))
    add_prefix(home, "SSD", "3141600", version="8.0-105", proton=STEAM + "/steamapps/common/"
               "Proton 8.0", age=10)


def layout_matching_proton(home, version="7.0-6"):
    proton_gone(home)
    with open(os.path.join(compat(home, STEAM), "3141590/version"), "w") as f:
        f.write(version + "\n")
    add_proton(home, STEAM + "/steamapps/common/Proton 7.0", "7.0-6")
    add_proton(home, STEAM + "/steamapps/common/Proton 9.0", "9.0-203")


def layout_ge_proton(home):
    proton_gone(home)
    add_proton(home, STEAM + "/compatibilitytools.d/GE-Proton9-20", "GE-Proton9-20")


def layout_runtime(home, installed=True):
    add_proton(home, STEAM + "/steamapps/common/Proton 8.0", "8.0-105", runtime="1628350")
    if installed:
        add_runtime(home, STEAM)
    else:
        add_runtime(home, STEAM, appid="1391110", folder="SteamLinuxRuntime_soldier")


def layout_flatpak_sandbox_path(home):
    add_proton(home, FLATPAK_STEAM + "/steamapps/common/Proton 8.0", "8.0-105")
    write(os.path.join(compat(home, FLATPAK_STEAM), "3141590/config_info"),
          "8.0-105\n%s/%s/steamapps/common/Proton 8.0/files/share/fonts/\n" % (home.path, STEAM))


def layout_game_moved_to_sd_card(home):
    """The same app id with a prefix in both libraries: the game ran from the card (a library
    whose name has a space and Chinese), then from internal storage again."""
    list_libraries(home, STEAM, home.at(SD_CARD))
    add_prefix(home, SD_CARD, "3141590", version="8.0-105",
               proton=STEAM + "/steamapps/common/Proton 8.0", slots=("卡上的存档",), age=3600)
    add_slots(home, default_pfx(home), age=60)


def layout_proton_moved(home, named="Proton - Experimental", experimental_newer=False):
    """config_info names `named` in the root, which is gone; Proton Experimental is now in a
    second library and Proton Hotfix in the root, both making the prefix's version."""
    proton_gone(home)
    list_libraries(home, STEAM, home.at("Games"))
    write(os.path.join(compat(home, STEAM), "3141590/config_info"),
          "8.0-105\n%s/steamapps/common/%s/files/share/fonts/\n" % (home.at(STEAM), named))
    write(os.path.join(compat(home, STEAM), "3141590/version"), "8.0-105\n")
    experimental = add_proton(home, "Games/steamapps/common/Proton - Experimental", "8.0-105")
    hotfix = add_proton(home, STEAM + "/steamapps/common/Proton Hotfix", "8.0-105")
    older, newer = (hotfix, experimental) if experimental_newer else (experimental, hotfix)
    os.utime(os.path.join(older, "proton"), (time.time() - 86400,) * 2)
    os.utime(os.path.join(newer, "proton"), None)


def layout_proton_in_unlisted_library(home):
    """config_info names a Proton in a library that libraryfolders.vdf no longer lists."""
    proton_gone(home)
    add_proton(home, "Games/steamapps/common/Proton 8.0", "8.0-105")
    write(os.path.join(compat(home, STEAM), "3141590/config_info"),
          "8.0-105\n%s/steamapps/common/Proton 8.0/files/share/fonts/\n" % home.at("Games"))


def layout_tool_outside_steam(home, named_in_config_info=True):
    """A compatibility tool kept outside every Steam library and the home folder (its
    compatibilitytool.vdf in compatibilitytools.d gives an absolute install_path, as for a tool
    under /opt), asking for the installed runtime."""
    tool = os.path.join(home.tmp, "opt", "proton-custom")
    add_proton(home, tool, "8.0-105", runtime="1628350")
    add_runtime(home, STEAM)
    write(home.at(STEAM, "compatibilitytools.d/proton-custom/compatibilitytool.vdf"),
          '"compatibilitytools"\n{\n  "compat_tools"\n  {\n    "proton-custom"\n    {\n'
          '      "install_path" "%s"\n      "display_name" "Proton Custom"\n    }\n  }\n}\n'
          % tool)
    proton_gone(home)
    if named_in_config_info:
        write(os.path.join(compat(home, STEAM), "3141590/config_info"),
              "8.0-105\n%s/files/share/fonts/\n" % tool)


def layout_runtime_without_appmanifest(home):
    layout_runtime(home)
    os.remove(home.at(STEAM, "steamapps/appmanifest_1628350.acf"))


def layout_two_spellings(home, wine_folder_there=True):
    """Beside steamuser's AppData/LocalLow/... a hand-made APPDATA/LOCALLOW/... with a newer
    save, on a disk that tells letter cases apart (an SD card without case folding)."""
    steamuser = os.path.join(default_pfx(home), "drive_c/users/steamuser")
    if not wine_folder_there:
        shutil.rmtree(os.path.join(steamuser, "AppData/LocalLow/Quorvel"))
    write(os.path.join(steamuser, "APPDATA/LOCALLOW/Quorvel/Vexalia/Archives/手动复制/ini.txt"),
          "cashAmount=1\n")


def layout_two_wine_users(home):
    add_slots(home, ".wine", user="other", slots=("别人的",), age=7 * 86400)


def layout_wineprefix_of_another_game(home):
    add_slots(home, "Games/other/pfx", user="tester", slots=("别的游戏",), age=10)


class Case(collections.namedtuple("Case", "name layout args env code expect absent fixture "
                                          "environment")):
    """One layout: its name, what lays it out, the launcher's arguments and environment, the
    exit code of the dry run, lines or parts of its report and texts absent from it (each
    formatted with home, bin, steam, pfx, exe, tmp, sd), the fixture, and whole values of the
    report's environment line."""


def case(name, layout, args=(), env=None, code=0, expect=(), absent=(), fixture="default",
         environment=None):
    return Case(name, layout, list(args), env or {}, code, list(expect), list(absent), fixture,
                environment or {})


class LayoutTest(unittest.TestCase):
    """The launcher's choice on each Steam layout that used to go wrong. Every case is run with
    --dry-run, which reports all it found, also where a live run refuses; the tests after the
    table run some of the layouts live."""

    CASES = [
        case("an empty, newer save folder does not count", layout_empty_newer_archives,
             expect=["前缀：{pfx}\n", "原因：Steam 库中唯一带存档的 Proton 前缀",
                     "原因：2 个存档在 {pfx}/drive_c/users/steamuser/" + SAVE,
                     "  {steam}/steamapps/compatdata/3141600/pfx/drive_c/users/steamuser/" + SAVE
                     + " 里没有带 ini.txt 的存档，不算",
                     "  {steam}/steamapps/compatdata/3141601/pfx/drive_c/users/steamuser/" + SAVE
                     + " 里没有带 ini.txt 的存档，不算"],
             absent=["另有带存档的前缀"]),
        case("prefixes ranked by their newest ini.txt, not a folder's time",
             layout_newest_ini_ranks,
             expect=["前缀：{pfx}\n", "这个的存档（ini.txt）最新",
                     "  --appid 3141600：{steam}/steamapps/compatdata/3141600/pfx（用户 steamuser，"
                     "1 个存档"]),
        case("the game moved to the SD card: the other prefix of its app id by --prefix, quoted",
             layout_game_moved_to_sd_card,
             expect=["前缀：{pfx}\n",
                     "另有带存档的前缀（选用时加上行首的选项）：\n  --prefix '{sd}/steamapps/"
                     "compatdata/3141590/pfx'：{sd}/steamapps/compatdata/3141590/pfx（"]),
        case("the game moved to the SD card: --appid says it had two, lists the other",
             layout_game_moved_to_sd_card, ["--appid", "3141590"],
             expect=["前缀：{pfx}\n",
                     "用 --appid 3141590 选定；这个编号有 2 个带存档的前缀，这个的存档（ini.txt）最新",
                     "  --prefix '{sd}/steamapps/compatdata/3141590/pfx'："]),
        case("the game moved to the SD card: --prefix reaches the older prefix",
             layout_game_moved_to_sd_card, ["--prefix", "{sd}/steamapps/compatdata/3141590/pfx"],
             expect=["前缀：{sd}/steamapps/compatdata/3141590/pfx\n", "原因：用 --prefix 选定",
                     "Steam 游戏编号：3141590；库：{sd}\n",
                     "运行方式：Proton（{steam}/steamapps/common/Proton 8.0）"],
             absent=["另有带存档的前缀"],
             environment={"STEAM_COMPAT_DATA_PATH": "{sd}/steamapps/compatdata/3141590"}),
        case("--prefix at compatdata/<appid> means its pfx", layout_game_moved_to_sd_card,
             ["--prefix={sd}/steamapps/compatdata/3141590"],
             expect=["前缀：{sd}/steamapps/compatdata/3141590/pfx\n",
                     "--prefix 指向 Steam 的 compatdata 文件夹，改用其中的 pfx"]),
        case("a newer deck folder in a Steam prefix: steamuser, deck mentioned", layout_deck_newer,
             expect=["前缀：{pfx}\n", "Windows 用户：steamuser\n", "运行方式：Proton（",
                     "  {pfx}/drive_c/users/deck/" + SAVE + " 里有 1 个存档，但它们属于 Windows 用户 "
                     "deck"],
             absent=["Windows 用户：deck", "另有带存档的前缀", "运行方式：Wine"]),
        case("deck a link to steamuser: one prefix, steamuser", layout_deck_linked,
             expect=["前缀：{pfx}\n", "Windows 用户：steamuser\n", "运行方式：Proton（"],
             absent=["deck", "另有带存档的前缀"]),
        case("two spellings of the save folder: the one Wine opens, the other said",
             layout_two_spellings,
             expect=["前缀：{pfx}\n", "原因：1 个存档在 {pfx}/drive_c/users/steamuser/" + SAVE + "（",
                     "  另有大小写不同的存档文件夹 {pfx}/drive_c/users/steamuser/APPDATA/LOCALLOW/"
                     "Quorvel/Vexalia/Archives（1 个存档）：Wine 打开的是 {pfx}/drive_c/users/"
                     "steamuser/" + SAVE + "，游戏和修改器只用那里的存档\n"],
             absent=["另有带存档的前缀", "原因：1 个存档在 {pfx}/drive_c/users/steamuser/APPDATA"]),
        case("saves only under a spelling Wine does not open: none found, said",
             lambda home: layout_two_spellings(home, wine_folder_there=False), code=1,
             expect=["  另有大小写不同的存档文件夹 {pfx}/drive_c/users/steamuser/APPDATA/LOCALLOW/"
                     "Quorvel/Vexalia/Archives（1 个存档）：Wine 要打开的是 {pfx}/drive_c/users/"
                     "steamuser/" + SAVE + "（不存在），游戏和修改器都看不到这些存档\n",
                     "真正运行时会拒绝：没有找到游戏存档"],
             absent=["前缀："]),
        case("two Windows users in one prefix: the newest, the other said, not offered",
             layout_two_wine_users, ["--wine"], fixture="wine-home",
             expect=["前缀：{home}/.wine\n", "Windows 用户：player\n",
                     "  同一前缀里 Windows 用户 other 也有 1 个存档（最新的改于 "],
             absent=["另有带存档的前缀"]),
        case("a WINEPREFIX without saves is refused, saying where it looked",
             layout_wineprefix_without_saves, env={"WINEPREFIX": "{home}/Games/empty"}, code=1,
             expect=["真正运行时会拒绝：WINEPREFIX={home}/Games/empty 里没有找到存档（找过 {home}/"
                     "Games/empty/drive_c/users/<用户>/" + SAVE + "/<存档>/ini.txt）"],
             absent=["前缀：", "运行方式："]),
        case("WINEPREFIX at compatdata/<appid> means its pfx", None,
             env={"WINEPREFIX": "{steam}/steamapps/compatdata/3141590"},
             expect=["前缀：{pfx}\n", "原因：WINEPREFIX 已设置", "Windows 用户：steamuser\n",
                     "运行方式：Proton（{steam}/steamapps/common/Proton 8.0）",
                     "WINEPREFIX 指向 Steam 的 compatdata 文件夹，改用其中的 pfx"],
             absent=["WINEPREFIX="]),
        case("--appid wins over a WINEPREFIX left set for another game",
             layout_wineprefix_of_another_game, ["--appid", "3141590"],
             env={"WINEPREFIX": "{home}/Games/other/pfx"},
             expect=["前缀：{pfx}\n", "原因：用 --appid 3141590 选定",
                     "  没有用 WINEPREFIX={home}/Games/other/pfx：命令行的 --appid 优先\n"],
             environment={"STEAM_COMPAT_DATA_PATH": "{steam}/steamapps/compatdata/3141590"}),
        case("--prefix wins over a WINEPREFIX left set for another game",
             layout_wineprefix_of_another_game, ["--prefix", "{pfx}"],
             env={"WINEPREFIX": "{home}/Games/other/pfx"},
             expect=["前缀：{pfx}\n", "原因：用 --prefix 选定",
                     "  没有用 WINEPREFIX={home}/Games/other/pfx：命令行的 --prefix 优先\n"]),
        case("--prefix without saves is refused, quoted", layout_wineprefix_without_saves,
             ["--prefix", "{home}/Games/empty"], code=1,
             expect=["真正运行时会拒绝：--prefix {home}/Games/empty 里没有找到存档"]),
        case("a library not there and one that cannot be read are said",
             layout_missing_and_unreadable_library,
             expect=["前缀：{pfx}\n",
                     "  跳过库 {home}/media/sdcard：这个文件夹不存在（{steam}/steamapps/"
                     "libraryfolders.vdf 里列着它；SD 卡或移动硬盘没有插好？）",
                     "  跳过库 {home}/SSD：无法读取 {home}/SSD/steamapps/compatdata（Permission "
                     "denied）"],
             absent=["3141600"]),
        case("the game's Proton gone: the one making the prefix's version", layout_matching_proton,
             expect=["运行方式：Proton（{steam}/steamapps/common/Proton 7.0）",
                     "config_info 指明的 Proton（{steam}/steamapps/common/Proton 8.0）不在了",
                     "它的前缀版本与该前缀的 version（7.0-6）一致",
                     "命令：'{steam}/steamapps/common/Proton 7.0/proton' runinprefix {exe}\n",
                     "  已安装的 Proton：{steam}/steamapps/common/Proton 9.0（前缀版本 9.0-203）"],
             absent=["Wine（"]),
        case("the game's Proton gone, no version matches: the newest",
             lambda home: layout_matching_proton(home, "6.3-8"),
             expect=["运行方式：Proton（{steam}/steamapps/common/Proton 9.0）",
                     "没有前缀版本与该前缀的 version（6.3-8）一致的 Proton，用已安装的最新的"]),
        case("the game's Proton moved to another library: the same name first, that library "
             "reachable", layout_proton_moved,
             expect=["运行方式：Proton（{home}/Games/steamapps/common/Proton - Experimental）",
                     "它与 config_info 指明的 Proton 同名（Proton - Experimental）"],
             environment={"STEAM_COMPAT_LIBRARY_PATHS": "{steam}:{home}/Games"}),
        case("config_info's Proton in a library no longer listed: that library reachable",
             layout_proton_in_unlisted_library,
             expect=["运行方式：Proton（{home}/Games/steamapps/common/Proton 8.0）",
                     "该前缀的 config_info 指明游戏上次使用的 Proton"],
             environment={"STEAM_COMPAT_LIBRARY_PATHS": "{steam}:{home}/Games"}),
        case("the game's Proton gone, two make its version: the one updated last",
             lambda home: layout_proton_moved(home, "Proton 8.0", experimental_newer=True),
             expect=["运行方式：Proton（{home}/Games/steamapps/common/Proton - Experimental）",
                     "它的前缀版本与该前缀的 version（8.0-105）一致；2 个 Proton 一致，用最近安装或更新的"]),
        case("the game's Proton gone, two make its version: the one updated last, by name after",
             lambda home: layout_proton_moved(home, "Proton 8.0"),
             expect=["运行方式：Proton（{steam}/steamapps/common/Proton Hotfix）"]),
        case("GE-Proton in compatibilitytools.d", layout_ge_proton,
             expect=["运行方式：Proton（{steam}/compatibilitytools.d/GE-Proton9-20）"],
             environment={"STEAM_COMPAT_LIBRARY_PATHS": "{steam}"}),
        case("no Proton left: refused, system Wine only when asked", proton_gone, code=1,
             expect=["前缀：{pfx}\n", "Windows 用户：steamuser\n",
                     "真正运行时会拒绝：config_info 指明的 Proton（{steam}/steamapps/common/Proton "
                     "8.0）不在了，也没有找到别的 Proton：请在 Steam 中运行一次游戏（Steam 会装好它的 "
                     "Proton），或用 --wine 改用系统的 Wine。\n"],
             absent=["运行方式："]),
        case("--wine: system Wine on the Steam prefix, with a warning", proton_gone, ["--wine"],
             expect=["运行方式：Wine（{bin}/wine）", "原因：用 --wine 选定",
                     "  注意：用系统的 Wine 打开游戏的 Proton 前缀：它可能把前缀改成自己的版本"],
             environment={"WINEPREFIX": "{pfx}", "USER": "steamuser"}),
        case("Proton inside the installed runtime its toolmanifest names", layout_runtime,
             expect=["运行方式：Proton（{steam}/steamapps/common/Proton 8.0），在 Steam Linux Runtime "
                     "容器里（{steam}/steamapps/common/SteamLinuxRuntime_sniper）",
                     "要求 Steam Linux Runtime（编号 1628350），已安装",
                     "命令：{steam}/steamapps/common/SteamLinuxRuntime_sniper/run -- "
                     "'{steam}/steamapps/common/Proton 8.0/proton' runinprefix {exe}\n"],
             environment={"STEAM_COMPAT_MOUNTS": "{tmp}",
                          "STEAM_COMPAT_TOOL_PATHS": "{steam}/steamapps/common/Proton 8.0:"
                          "{steam}/steamapps/common/SteamLinuxRuntime_sniper"}),
        case("a runtime found by its folder alone, its appmanifest gone",
             layout_runtime_without_appmanifest,
             expect=["在 Steam Linux Runtime 容器里（{steam}/steamapps/common/"
                     "SteamLinuxRuntime_sniper）"]),
        case("the runtime named is not installed: outside the container, said",
             lambda home: layout_runtime(home, installed=False),
             expect=["运行方式：Proton（{steam}/steamapps/common/Proton 8.0）\n",
                     "要求 Steam Linux Runtime（编号 1628350），但没有安装：在容器外运行",
                     "命令：'{steam}/steamapps/common/Proton 8.0/proton' runinprefix {exe}\n"],
             absent=["STEAM_COMPAT_MOUNTS", "STEAM_COMPAT_TOOL_PATHS"]),
        case("a tool outside every library, named by config_info: brought into the container",
             layout_tool_outside_steam,
             expect=["运行方式：Proton（{tmp}/opt/proton-custom），在 Steam Linux Runtime 容器里",
                     "这个 Proton 不在任何 Steam 库里：STEAM_COMPAT_TOOL_PATHS 和 STEAM_COMPAT_MOUNTS "
                     "把它的文件夹带进容器"],
             environment={"STEAM_COMPAT_TOOL_PATHS": "{tmp}/opt/proton-custom:"
                          "{steam}/steamapps/common/SteamLinuxRuntime_sniper",
                          "STEAM_COMPAT_MOUNTS": "{tmp}:{tmp}/opt/proton-custom",
                          "STEAM_COMPAT_LIBRARY_PATHS": "{steam}"}),
        case("a tool outside every library, found through compatibilitytool.vdf",
             lambda home: layout_tool_outside_steam(home, named_in_config_info=False),
             expect=["运行方式：Proton（{tmp}/opt/proton-custom），在 Steam Linux Runtime 容器里",
                     "  已安装的 Proton：{tmp}/opt/proton-custom（前缀版本 8.0-105）"],
             environment={"STEAM_COMPAT_TOOL_PATHS": "{tmp}/opt/proton-custom:"
                          "{steam}/steamapps/common/SteamLinuxRuntime_sniper"}),
        case("Flatpak Steam only, config_info written as its sandbox sees it",
             layout_flatpak_sandbox_path, fixture="flatpak",
             expect=["前缀：{home}/" + FLATPAK_STEAM + "/steamapps/compatdata/3141590/pfx\n",
                     "运行方式：Proton（{home}/" + FLATPAK_STEAM + "/steamapps/common/Proton 8.0）"],
             environment={"STEAM_COMPAT_CLIENT_INSTALL_PATH": "{home}/" + FLATPAK_STEAM}),
    ]

    def fill(self, home, text):
        return text.format(home=home.path, bin=home.bin, steam=home.at(STEAM), exe=home.exe,
                           tmp=home.tmp, pfx=default_pfx(home), sd=home.at(SD_CARD))

    def make(self, fixture, layout):
        home = Home(self, fixture)
        if layout:
            layout(home)
        return home

    def test_layouts(self):
        for c in self.CASES:
            with self.subTest(c.name):
                home = self.make(c.fixture, c.layout)
                env = {k: self.fill(home, v) for k, v in c.env.items()}
                args = [self.fill(home, a) for a in c.args]
                with unreadable(home.at("SSD/steamapps/compatdata")):
                    status, out, err = run_in_process(home, ["--dry-run"] + args + [home.exe],
                                                      **env)
                self.assertEqual(status, c.code, out + err)
                self.assertEqual(err, "")
                self.assertTrue(out.endswith("--dry-run：没有启动任何程序。\n"), out)
                for text in c.expect:
                    self.assertIn(self.fill(home, text), out)
                for text in c.absent:
                    self.assertNotIn(self.fill(home, text), out)
                shown = report_environment(out)
                for name, value in c.environment.items():
                    self.assertEqual(shown.get(name), self.fill(home, value), out)
                self.assertFalse(os.path.exists(home.proton_log))
                self.assertFalse(os.path.exists(home.wine_log))

    def live(self, home, *args, **env):
        with unreadable(home.at("SSD/steamapps/compatdata")):
            return run_in_process(home, list(args) + [home.exe], DISPLAY=":0", **env)

    def test_runtime_runs_proton_in_its_container(self):
        home = self.make("default", layout_runtime)
        code, out, err = self.live(home)
        self.assertEqual(code, 4, err)  # the runtime's exit code, passed back
        self.assertEqual(home.log(home.runtime_log), [
            "arg=--", "arg=" + home.at(STEAM, "steamapps/common/Proton 8.0/proton"),
            "arg=runinprefix", "arg=" + home.exe,
            "STEAM_COMPAT_CLIENT_INSTALL_PATH=" + home.at(STEAM),
            "STEAM_COMPAT_DATA_PATH=" + compat(home, STEAM) + "/3141590",
            "STEAM_COMPAT_LIBRARY_PATHS=" + home.at(STEAM),
            "STEAM_COMPAT_MOUNTS=" + home.tmp,
            "STEAM_COMPAT_TOOL_PATHS=%s:%s" % (home.at(STEAM, "steamapps/common/Proton 8.0"),
                                               home.at(STEAM, "steamapps/common/"
                                                       "SteamLinuxRuntime_sniper"))])
        self.assertIn("在 Steam Linux Runtime 容器里", out)

    def test_live_runs_say_what_they_skipped_and_warn(self):
        cases: List[Tuple[Callable[[Home], None], List[str], int, str, List[str]]] = [
            # layout, arguments, exit code, the log of what ran, texts on standard error
            (layout_missing_and_unreadable_library, [], 3, "proton_log",
             ["zentravo-linux：注意：跳过库 {home}/media/sdcard：这个文件夹不存在",
              "zentravo-linux：注意：跳过库 {home}/SSD：无法读取"]),
            (layout_deck_newer, [], 3, "proton_log", ["属于 Windows 用户 deck"]),
            (proton_gone, ["--wine"], 5, "wine_log",
             ["zentravo-linux：注意：用系统的 Wine 打开游戏的 Proton 前缀"]),
        ]
        for layout, args, code, log, texts in cases:
            with self.subTest(layout.__name__):
                home = self.make("default", layout)
                status, out, err = self.live(home, *args)
                self.assertEqual(status, code, err)
                self.assertTrue(os.path.exists(getattr(home, log)))
                for text in texts:
                    self.assertIn(self.fill(home, text), err)
                self.assertTrue(out.startswith(
                    "zentravo-linux：前缀 %s，Windows 用户 steamuser，" % default_pfx(home)), out)

    def test_live_refusals_start_nothing(self):
        cases: List[Tuple[Callable[[Home], None], Dict[str, str], str]] = [
            # layout, environment, message
            (proton_gone, {}, "zentravo-linux：config_info 指明的 Proton"),
            (layout_wineprefix_without_saves, {"WINEPREFIX": "{home}/Games/empty"},
             "zentravo-linux：WINEPREFIX={home}/Games/empty 里没有找到存档"),
        ]
        for layout, env, message in cases:
            with self.subTest(layout.__name__):
                home = self.make("default", layout)
                status, out, err = self.live(
                    home, **{k: self.fill(home, v) for k, v in env.items()})
                self.assertEqual((status, out, err.count("\n")), (1, "", 1), err)
                self.assertTrue(err.startswith(self.fill(home, message)), err)
                for log in (home.proton_log, home.wine_log, home.runtime_log):
                    self.assertFalse(os.path.exists(log))


class VdfTest(unittest.TestCase):
    """libraryfolders.vdf: both forms Steam has written, and broken files."""

    def test_library_paths(self):
        cases = [
            ("current form, nested blocks", """
                "libraryfolders"
                {
                    "0" { "path" "/home/deck/.local/share/Steam" "apps" { "1" "2" } }
                    "1" { "label" "" "path" "/run/media/mmcblk0p1" }
                }""", ["/home/deck/.local/share/Steam", "/run/media/mmcblk0p1"]),
            ("older form, numbered keys", """
                "LibraryFolders"
                {
                    "TimeNextStatsReport"  "1700000000"
                    "ContentStatsID"       "-1"
                    "1"                    "/mnt/games"
                }""", ["/mnt/games"]),
            ("escapes", r'''"libraryfolders" { "0" { "path" "C:\\Program Files (x86)\\Steam" }
                "1" { "path" "/mnt/\"SD\"\tcard" } }''',
             ["C:\\Program Files (x86)\\Steam", '/mnt/"SD"\tcard']),
            ("comments, conditions, unquoted tokens and a byte-order mark",
             '\ufeff// written by hand\nlibraryfolders\n{\n  0 { path /srv/steam [$LINUX] }\n}\n',
             ["/srv/steam"]),
            ("a block without a path, an empty path", """
                "libraryfolders" { "0" { "label" "x" } "1" { "path" "" } }""", []),
        ]
        for name, text, paths in cases:
            with self.subTest(name):
                self.assertEqual(launcher.vdf_library_paths(textwrap.dedent(text)), paths)

    def test_broken_files(self):
        cases = [
            ("", "文件是空的"),
            ("  \n// only a comment\n", "文件是空的"),
            ('"libraryfolders"\n{\n  "0" { "path" "/a }\n}\n', "第 3 行：引号没有闭合"),
            ('"libraryfolders"\n{\n  "0" { "path" "/a" }\n', "第 2 行的 “{” 没有对应的 “}”"),
            ('"libraryfolders" { } }', "第 1 行：多余的 “}”"),
            ('"libraryfolders" { "0" }', "“0” 后面缺少值"),
            ('"libraryfolders"', "“libraryfolders” 后面缺少值"),
            ("{ }", "“{” 前面缺少名字"),
            ('"AppState" { "appid" "1" }', "没有 “libraryfolders” 块"),
            ('"libraryfolders" "/mnt"', "没有 “libraryfolders” 块"),
        ]
        for text, message in cases:
            with self.subTest(text):
                with self.assertRaises(launcher.VdfError) as caught:
                    launcher.vdf_library_paths(text)
                self.assertIn(message, str(caught.exception))


class RunTest(unittest.TestCase):
    """What the launcher starts, with which environment, and what it passes back."""

    def test_games_proton_runs_the_editor_in_the_prefix(self):
        for player_debug, expected_debug in ((None, "-all"), ("+file", "+file")):
            with self.subTest(WINEDEBUG=player_debug):
                home = Home(self, "default")
                code, out, err = run_in_process(home, [home.exe], DISPLAY=":0",
                                                WINEDEBUG=player_debug)
                self.assertEqual(code, 3, err)  # the fake Proton's exit code, passed back
                log = home.log(home.proton_log)
                self.assertEqual(log[:2], ["arg=runinprefix", "arg=" + home.exe])
                values = dict(line.split("=", 1) for line in log[2:])
                self.assertEqual(os.path.realpath(values["STEAM_COMPAT_DATA_PATH"]),
                                 os.path.realpath(compat(home, ".local/share/Steam") + "/3141590"))
                self.assertEqual(os.path.realpath(values["STEAM_COMPAT_CLIENT_INSTALL_PATH"]),
                                 os.path.realpath(home.at(".local/share/Steam")))
                self.assertEqual(values["WINEPREFIX"], "<unset>")
                self.assertEqual(values["WINEDEBUG"], expected_debug)
                self.assertFalse(os.path.exists(home.wine_log))

    def test_system_wine_runs_as_the_user_who_owns_the_saves(self):
        cases: List[Tuple[str, str, str, List[str]]] = [
            # fixture, the prefix (under HOME), the Windows user, arguments
            ("wine-home", ".wine", "player", []),
            ("flatpak", ".var/app/com.valvesoftware.Steam/.local/share/Steam/steamapps/"
             "compatdata/3141590/pfx", "steamuser", ["--wine"]),
        ]
        for fixture, pfx, user, args in cases:
            with self.subTest(fixture):
                home = Home(self, fixture)
                code, out, err = run_in_process(home, args + [home.exe],
                                                WAYLAND_DISPLAY="wayland-0",
                                                USER="tester", LOGNAME="tester")
                self.assertEqual(code, 5, err)
                self.assertEqual(home.log(home.wine_log), [
                    "arg=" + home.exe, "WINEPREFIX=" + home.at(pfx), "USER=" + user,
                    "LOGNAME=" + user, "WINEDEBUG=-all"])

    def test_exe_found_beside_the_launcher_or_one_folder_up(self):
        cases: List[Tuple[str, str, List[str], Optional[str]]] = [
            # the launcher's folder and the folders holding a Zentravo.exe (under the temporary
            # folder), the one used or None
            ("beside it: the source tree, older packages", "", [""], ""),
            ("one folder up: the package's own folder for it", "Linux-SteamDeck", [""], ""),
            ("both: the one beside it", "Linux-SteamDeck", ["", "Linux-SteamDeck"],
             "Linux-SteamDeck"),
            ("neither", "Linux-SteamDeck", [], None),
        ]
        for name, folder, exes, used in cases:
            with self.subTest(name):
                home = Home(self, "wine-home")
                os.remove(home.exe)
                here = os.path.join(home.tmp, folder)
                os.makedirs(here, exist_ok=True)
                shutil.copy(LAUNCHER, os.path.join(here, "zentravo-linux"))
                for exe_folder in exes:
                    write(os.path.join(home.tmp, exe_folder, "Zentravo.exe"), "MZ")
                result = subprocess.run([sys.executable, os.path.join(here, "zentravo-linux"),
                                         "--dry-run"], env=home.env(), capture_output=True,
                                        text=True)
                if used is None:
                    self.assertEqual((result.returncode, result.stdout), (1, ""))
                    self.assertEqual(result.stderr, (
                        "zentravo-linux：找不到 Zentravo.exe（找过 %s 和 %s）：把它放在本程序所在的"
                        "文件夹或上一层文件夹里，或在命令行给出它的位置。\n" % (
                            os.path.join(here, "Zentravo.exe"),
                            os.path.join(home.tmp, "Zentravo.exe"))))
                    continue
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertIn("命令：%s %s\n" % (home.wine, os.path.join(home.tmp, used,
                                                                       "Zentravo.exe")),
                              result.stdout)


class RefusalTest(unittest.TestCase):
    """Each refusal is one line on standard error, exit code 1, and nothing started."""

    def refused(self, home, code, out, err, message):
        self.assertEqual(code, 1)
        self.assertEqual(err.count("\n"), 1, err)
        self.assertTrue(err.startswith("zentravo-linux：") and message in err, err)
        self.assertNotIn("Traceback", err)
        self.assertFalse(os.path.exists(home.wine_log))
        self.assertFalse(os.path.exists(home.proton_log))

    def test_refusals(self):
        cases: List[Tuple[str, str, List[str], Dict[str, str], Tuple[int, ...], str]] = [
            # name, fixture, arguments beyond the .exe, environment, running game, message
            ("no display", "wine-home", [], {}, (), "没有图形界面"),
            ("game running", "wine-home", [], {"DISPLAY": ":0"}, (4242,),
             "游戏正在运行（Vexalia.exe，进程 4242）"),
            ("no Wine for a prefix outside Steam", "wine-home", [],
             {"DISPLAY": ":0", "PATH": "/nonexistent"}, (),
             "找不到 Wine，也找不到游戏用过的 Proton：请安装 Wine"),
            ("--wine without Wine", "flatpak", ["--wine"],
             {"DISPLAY": ":0", "PATH": "/nonexistent"}, (), "找不到系统的 Wine（--wine）"),
            ("an unknown option, in Chinese", "wine-home", ["--dryrun"], {"DISPLAY": ":0"}, (),
             "不认识的选项 --dryrun（./zentravo-linux --help 显示用法）"),
            ("--appid without a number", "wine-home", ["--appid", "abc"], {"DISPLAY": ":0"}, (),
             "--appid 后面要跟游戏编号"),
            ("no such WINEPREFIX", "wine-home", [], {"DISPLAY": ":0", "WINEPREFIX": "/nonexistent"},
             (), "WINEPREFIX=/nonexistent 不是一个文件夹"),
            ("--prefix without a folder", "wine-home", ["--prefix="], {"DISPLAY": ":0"}, (),
             "--prefix 后面要跟前缀文件夹"),
            ("no such --prefix, quoted", "wine-home", ["--prefix", "/no such/pfx"],
             {"DISPLAY": ":0"}, (), "--prefix '/no such/pfx' 不是一个文件夹：请改正或去掉它。"),
            ("--prefix and --appid together", "default", ["--prefix=/a b", "--appid", "3141590"],
             {"DISPLAY": ":0"}, (), "--prefix 和 --appid 只能用一个：--prefix '/a b' 和 "
             "--appid 3141590 可能指向不同的前缀。"),
        ]
        for name, fixture, args, env, pids, message in cases:
            with self.subTest(name):
                home = Home(self, fixture)
                code, out, err = run_in_process(home, args + [home.exe], game_pids=pids, **env)
                self.refused(home, code, out, err, message)

    def test_missing_exe(self):
        home = Home(self, "wine-home")
        code, out, err = run_in_process(home, [home.exe + ".missing"], DISPLAY=":0")
        self.refused(home, code, out, err, "找不到 %s.missing" % home.exe)

    def test_prefix_with_a_live_wineserver(self):
        """A process holds the lock of the prefix's server folder, as a wineserver does (the
        folder Debian's Wine names in the prefix's file "wineserver")."""
        home = Home(self, "wine-home")
        pfx = home.at(".wine")
        with open(os.path.join(pfx, "wineserver"), "w") as f:
            f.write("wine-zt")
        st = os.stat(pfx)
        server = os.path.join(home.tmp, "wine-zt", "server-%x-%x" % (st.st_dev, st.st_ino))
        os.makedirs(server)
        lock = os.path.join(server, "lock")
        open(lock, "w").close()
        holder = subprocess.Popen(
            [sys.executable, "-c", "import fcntl,sys; f=open(sys.argv[1],'w'); "
             "fcntl.lockf(f, fcntl.LOCK_EX); print('held', flush=True); sys.stdin.read()", lock],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        assert holder.stdin and holder.stdout
        try:
            self.assertEqual(holder.stdout.readline(), "held\n")
            code, out, err = run_in_process(home, [home.exe], DISPLAY=":0", TMPDIR=home.tmp)
            self.refused(home, code, out, err, "该前缀里还有 Wine 程序在运行")
        finally:
            holder.stdin.close()
            holder.wait()
            holder.stdout.close()
        code, out, err = run_in_process(home, [home.exe], DISPLAY=":0", TMPDIR=home.tmp)
        self.assertEqual(code, 5, err)  # the lock let go: the editor starts


def exec_argv(value):
    """The arguments of a desktop entry's Exec value, read by freedesktop.org's rules for it: the string's escapes (\\\\ is one backslash), then arguments split at
    spaces, in double quotes where \\ escapes ", `, $ and \\; %% is one %."""
    value = re.sub(r"\\(.)", lambda m: {"s": " ", "n": "\n", "t": "\t", "r": "\r"}.get(
        m.group(1), m.group(1)), value)
    argv, arg, quoted, i = [], None, False, 0
    while i < len(value):
        c = value[i]
        if quoted and c == "\\" and i + 1 < len(value) and value[i + 1] in '"`$\\':
            arg += value[i + 1]
            i += 1
        elif c == '"':
            quoted = not quoted
            arg = arg or ""
        elif c == " " and not quoted:
            if arg is not None:
                argv.append(arg)
            arg = None
        elif c == "%" and value[i + 1:i + 2] == "%":
            arg = (arg or "") + "%"
            i += 1
        else:
            arg = (arg or "") + c
        i += 1
    if arg is not None:
        argv.append(arg)
    return argv


class MenuEntryTest(unittest.TestCase):
    """--install-desktop writes an entry that starts this launcher, wherever it lies."""

    def test_install_validate_start_uninstall(self):
        home = Home(self, "wine-home")
        # As the package unpacks in the Downloads folder: Zentravo.exe at the top, the launcher
        # and its icon in a folder of their own; a folder name with spaces and Chinese, and
        # quotes, $ and a backslash that a shell or an Exec line would take as their own.
        top = os.path.join(home.tmp, "下载", 'Zentravo 1.02 "解压" $HOME\\x')
        folder = os.path.join(top, "Linux-SteamDeck")
        os.makedirs(folder)
        os.rename(home.exe, os.path.join(top, "Zentravo.exe"))
        copy = os.path.join(folder, "zentravo-linux")
        shutil.copy(LAUNCHER, copy)
        shutil.copy(os.path.join(HERE, "..", "..", "res", "zentravo.png"), folder)
        env = home.env(DISPLAY=":0")
        installed = subprocess.run([sys.executable, copy, "--install-desktop"], env=env,
                                   capture_output=True, text=True, timeout=60)
        self.assertEqual(installed.returncode, 0, installed.stderr)
        entry = home.at(".local/share/applications/zentravo-linux.desktop")
        start = home.at(".local/share/zentravo/start")
        self.assertIn(entry, installed.stdout)
        self.assertNotIn("注意", installed.stdout)
        validated = subprocess.run(["desktop-file-validate", entry], capture_output=True,
                                   text=True)
        self.assertEqual((validated.returncode, validated.stdout), (0, ""), validated.stdout)

        keys = dict(line.split("=", 1) for line in home.log(entry)[1:])
        self.assertEqual(keys["Name"], "Zentravo修改器")
        self.assertEqual(keys["Terminal"], "false")
        self.assertEqual(keys["Exec"], start)
        icon = home.at(".local/share/zentravo/zentravo.png")
        self.assertEqual(keys["Icon"], icon)
        with open(icon, "rb") as got, open(os.path.join(folder, "zentravo.png"), "rb") as want:
            self.assertEqual(got.read(), want.read())
        # The Exec line as a desktop reads it, and as Steam's shortcut for a non-Steam game
        # may: cut at every space, quotes dropped. Either way the editor starts on the saves.
        readings = [("desktop entry rules", exec_argv(keys["Exec"])),
                    ("cut at spaces, quotes dropped", keys["Exec"].replace('"', "").split(" "))]
        for reading, argv in readings:
            with self.subTest(reading):
                if os.path.exists(home.wine_log):
                    os.remove(home.wine_log)
                started = subprocess.run(argv, env=env, capture_output=True, text=True,
                                         timeout=60)
                self.assertEqual(started.returncode, 5, started.stderr)  # the fake Wine's
                self.assertEqual(home.log(home.wine_log)[:2], [
                    "arg=" + os.path.join(top, "Zentravo.exe"),
                    "WINEPREFIX=" + home.at(".wine")])

        # The launcher moved away: the entry says so, in Chinese, and starts nothing.
        os.rename(copy, copy + ".moved")
        os.remove(home.wine_log)
        moved = subprocess.run([start], env=env, capture_output=True, text=True, timeout=60)
        self.assertEqual(moved.returncode, 1)
        self.assertEqual(moved.stderr, "zentravo-linux：找不到 %s：它被移动或删除了。请在它现在的"
                         "文件夹里再运行一次 --install-desktop。\n" % copy)
        self.assertFalse(os.path.exists(home.wine_log))
        os.rename(copy + ".moved", copy)

        removed = subprocess.run([sys.executable, copy, "--uninstall-desktop"], env=env,
                                 capture_output=True, text=True, timeout=60)
        self.assertEqual(removed.returncode, 0, removed.stderr)
        for made in (entry, start, icon, os.path.dirname(start)):
            self.assertFalse(os.path.exists(made), made)
        again = subprocess.run([sys.executable, copy, "--uninstall-desktop"], env=env,
                               capture_output=True, text=True, timeout=60)
        self.assertEqual(again.returncode, 0, again.stderr)
        self.assertIn("不用去掉", again.stdout)

    def test_data_folder_that_needs_quoting(self):
        """XDG_DATA_HOME with a space: the Exec line still right by the rules, with a warning
        that Steam may cut it."""
        home = Home(self)
        data = os.path.join(home.tmp, "my data")
        code, out, err = run_in_process(home, ["--install-desktop"], XDG_DATA_HOME=data)
        self.assertEqual(code, 0, err)
        start = os.path.join(data, "zentravo", "start")
        self.assertIn("注意：%s 的路径里有空格或特殊字符，加到 Steam 里可能启动不了。" % start, out)
        entry = os.path.join(data, "applications", "zentravo-linux.desktop")
        keys = dict(line.split("=", 1) for line in home.log(entry)[1:])
        self.assertEqual(exec_argv(keys["Exec"]), [start])

    def test_refusal_from_the_menu_shows_in_a_dialog(self):
        home = Home(self, "wine-home")
        log = os.path.join(home.tmp, "kdialog.log")
        write(os.path.join(home.bin, "kdialog"),
              '#!/bin/sh\nprintf "%%s\\n" "$@" >"%s"\n' % log, 0o755)
        code, out, err = run_in_process(home, ["--from-menu", home.exe + ".missing"],
                                        DISPLAY=":0")
        self.assertEqual(code, 1)
        message = "找不到 %s.missing：把它和本程序放在同一个文件夹，或在命令行给出它的位置。" % home.exe
        self.assertEqual(err, "zentravo-linux：%s\n" % message)
        self.assertEqual(home.log(log), ["--title", "Zentravo修改器", "--error", message])

class HelpTest(unittest.TestCase):
    def test_help_is_chinese_and_whole(self):
        home = Home(self)
        for flag in ("--help", "-h"):
            with self.subTest(flag):
                result = run_cli(home, [flag])
                self.assertEqual((result.returncode, result.stderr), (0, ""))
                self.assertTrue(result.stdout.startswith("用法：./zentravo-linux"))
                self.assertNotIn("usage", result.stdout.lower())
                self.assertNotIn("optional arguments", result.stdout)
                for example in ("./zentravo-linux --dry-run\n", "./zentravo-linux --appid ",
                                "./zentravo-linux --prefix ",
                                "WINEPREFIX=", "./zentravo-linux --wine\n", "--install-desktop",
                                "--uninstall-desktop", "python3 zentravo-linux"):
                    self.assertIn(example, result.stdout)


class DocumentedOutputTest(unittest.TestCase):
    maxDiff = 2000

    """The line the README and the guide show is the one the launcher prints on a Steam Deck
    (Proton in its runtime), with the home folder /home/deck."""

    def test_example_line(self):
        home = Home(self, "default")
        layout_runtime(home)
        code, out, err = run_in_process(home, [home.exe], DISPLAY=":0")
        self.assertEqual(code, 4, err)
        line = out.splitlines()[0].replace(home.path, "/home/deck").replace(
            "/3141590/", "/<游戏编号>/")
        with open(os.path.join(HERE, "..", "..", "README.md"), encoding="utf-8") as f:
            self.assertIn("\n" + line + "\n", f.read())
        # The plain-text guide folds the line for Notepad's 80 columns, never at a space: its
        # indented lines joined give the line back.
        with open(os.path.join(HERE, "..", "..", "docs", "Linux使用说明.txt"),
                  encoding="utf-8") as f:
            guide = f.read().split("\n")
        start = next(i for i, text in enumerate(guide)
                     if text.strip().startswith("zentravo-linux：前缀"))
        block = []
        for text in guide[start:]:
            if not text.startswith("    "):
                break
            block.append(text.strip())
        self.assertEqual("".join(block), line)


class GameProcessTest(unittest.TestCase):
    def test_process_names(self):
        cases = [
            # comm, first argument of cmdline, counts as the game
            ("Vexalia.exe", "C:\\Games\\Vexalia\\Vexalia.exe", True),
            ("VEXALIA.EXE", "", True),
            ("wine64-preload", "Z:\\home\\deck\\Games\\VEXALIA.exe", True),
            ("wine64-preload", "/opt/games/vexalia.exe", True),
            ("VexaliaLauncher", "C:\\Games\\VexaliaLauncher.exe", False),
            ("vexalia.exe.bak", "vexalia.exe.bak", False),
            ("vim", "/usr/bin/vim", False),  # vexalia.exe only as an argument: below
        ]
        with tempfile.TemporaryDirectory() as proc:
            for pid, (comm, argv0, _) in enumerate(cases, start=100):
                os.makedirs(os.path.join(proc, str(pid)))
                with open(os.path.join(proc, str(pid), "comm"), "w") as f:
                    f.write(comm + "\n")
                with open(os.path.join(proc, str(pid), "cmdline"), "wb") as f:
                    f.write(argv0.encode() + b"\0vexalia.exe\0")
            os.makedirs(os.path.join(proc, "self"))
            expected = [pid for pid, case in enumerate(cases, start=100) if case[2]]
            self.assertEqual(launcher.game_processes(proc), expected)


if __name__ == "__main__":
    unittest.main()
