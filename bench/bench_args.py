"""The command line the corpus checks share: where karvolin-cli and the shared folder are, and
whether to check a floor (exit 1) or only report."""
import argparse
from pathlib import Path


def corpus_check_arguments():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", default="build/src/cli/karvolin-cli")
    parser.add_argument("--shared",
                        default=str(Path(__file__).resolve().parents[1].parent / "shared"))
    parser.add_argument("--check", action="store_true")
    return parser.parse_args()
