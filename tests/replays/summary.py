"""The end a recording holds, in a line: its screen, each level's record, the coins, the frames.

Usage: summary.py RECORDING
"""
import json
import sys


def main() -> int:
    result = None
    with open(sys.argv[1], encoding="utf-8") as f:
        for line in f:
            if line.startswith("# result "):
                result = json.loads(line[len("# result "):])
    if result is None:
        print("no result line")
        return 1
    progress = result.get("progress") or {}
    session = result.get("session") or {}
    won = [f"{r['ModeName']} {r['Level']} won ({r['Stars']} stars)"
           for r in progress.get("levelRecords", []) if r.get("Stars", 0) > 0]
    lost = session.get("GameStatus") == "Lost"
    print(f"screen {result.get('screen')}, {', '.join(won) if won else 'no level won'}"
          f"{', lost' if lost else ''}, {progress.get('Coins')} coins, "
          f"{result.get('frame')} frames ({result.get('game_time', 0):.1f} s of game time)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
