IF_OK(a
