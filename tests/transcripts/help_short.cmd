modifiers -h
