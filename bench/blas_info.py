"""Which BLAS numpy runs on, for the comparison scripts' headers."""

import numpy as np


def blas_description():
    try:
        from threadpoolctl import threadpool_info
        pools = [p for p in threadpool_info() if p.get("user_api") == "blas"]
        if pools:
            return ", ".join("%s %s (%s, %d threads)" % (p["internal_api"], p.get("version") or "", p["filepath"],
                                                         p["num_threads"]) for p in pools)
    except ImportError:
        pass
    import io
    import contextlib
    text = io.StringIO()
    with contextlib.redirect_stdout(text):
        np.show_config()
    return "numpy.show_config():\n" + text.getvalue()
