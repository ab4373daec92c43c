explain --color=sometimes
