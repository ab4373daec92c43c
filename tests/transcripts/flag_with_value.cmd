check --quiet=yes
