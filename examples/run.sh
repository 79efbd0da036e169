#!/bin/sh
# Runs the programs on the shipped examples.  Argument: the build directory.
set -e
echo "no examples yet"
