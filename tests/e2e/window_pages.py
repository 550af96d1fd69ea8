"""What the test pages under demo/site/finestre/ report, for the tests of windows and menus.
Each report is {"tipo", "pagina" (the path), "url", "dati"}."""

import urllib.parse

from harness import wait_until


def opening_page(*requests):
    """The page that opens, one after the other, each (address, features) given."""
    query = urllib.parse.urlencode([("apri", "|".join(r)) for r in requests])
    return "/finestre/apri.html?" + query


def page_reports(session, tipo, page=None):
    return [r for r in session.reports(tipo) if page is None or r.get("pagina") == page]


def wait_for_page_report(session, tipo, timeout=15, after=0, page=None, **data):
    """The first report of kind tipo, from index after of that kind's reports on, whose
    page and data fields are the given ones."""
    def hit():
        for report in page_reports(session, tipo, page)[after:]:
            if all((report.get("dati") or {}).get(k) == v for k, v in data.items()):
                return report
        return None
    return wait_until(hit, timeout, f"a report {tipo} of {page} with {data}", interval=0.2)


def loaded_reports(session, page, count, timeout=20):
    """The first count loads of page (a path), once there are that many."""
    def found():
        hits = page_reports(session, "caricata", page)
        return hits if len(hits) >= count else None
    return wait_until(found, timeout, f"{count} load(s) of {page}", interval=0.3)[:count]
