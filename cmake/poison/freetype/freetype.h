#error "FreeType headers are third-party: include them only from portable code"
