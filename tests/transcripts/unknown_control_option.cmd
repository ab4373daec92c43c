check -
