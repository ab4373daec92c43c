setup --dry-run extra
