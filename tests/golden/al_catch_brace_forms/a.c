void f()
BLOCK_BEGIN
    try { g(); }
    ON_ERROR(Error, e) {
        h();
    }
    ON_ERROR_BLOCK(...)
    }
    NOTHING()
BLOCK_END
