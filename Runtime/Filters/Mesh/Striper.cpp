/*
 * Turns a triangle list into triangle strips by walking from face to face across shared edges.
 * Init builds the adjacency and stores the options; Compute needs it and can then run repeatedly.
 * Compute takes the next unused face, lets ComputeBestStrip try three strips through it with
 * TrackStrip, and stores the longest, until each face is in a strip. The used flags are shared by
 * these steps and keep a face from being drawn twice. On request the strips are finally joined
 * into one.
 */
#include "Runtime/Filters/Mesh/Striper.h"

#include "Runtime/Filters/Mesh/CustomArray.h"
#include "Runtime/Filters/Mesh/RadixSorter.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace
{
// Strip data are gathered in cells that start at this size and double.
const size_t kStripCellSize = 4096;
} // namespace

Striper::Striper()
    : m_Adj(nullptr)
    , m_Used(nullptr)
    , m_StripLengths(nullptr)
    , m_StripRuns(nullptr)
    , m_SingleStrip(nullptr)
    , m_TotalLength(0)
    , m_CandidateStrips{nullptr, nullptr, nullptr}
    , m_CandidateFaces{nullptr, nullptr, nullptr}
    , m_ShortIndices(false)
    , m_OneSided(false)
    , m_FewestNeighboursFirst(false)
    , m_ConnectAllStrips(false)
{
}

Striper::~Striper()
{
    FreeResults();
}

void Striper::FreeScratch()
{
    for (int j = 0; j < 3; j++)
    {
        delete[] m_CandidateStrips[j];
        delete[] m_CandidateFaces[j];
        m_CandidateStrips[j] = nullptr;
        m_CandidateFaces[j] = nullptr;
    }
}

// Drops the output of a Compute but keeps the adjacency, so another Compute needs no new Init. The
// pointers are nulled because this also runs from Init and the destructor, where they may already
// have been freed.
void Striper::FreeComputed()
{
    FreeScratch();
    delete m_SingleStrip;
    delete m_StripRuns;
    delete m_StripLengths;
    delete[] m_Used;
    m_SingleStrip = nullptr;
    m_StripRuns = nullptr;
    m_StripLengths = nullptr;
    m_Used = nullptr;
}

void Striper::FreeResults()
{
    FreeComputed();
    delete m_Adj;
    m_Adj = nullptr;
    m_TotalLength = 0;
}

// Earlier results go first, so after a failed Init there is no adjacency and Compute answers
// false.
bool Striper::Init(const STRIPERCREATE& create)
{
    FreeResults();
    // The bound also keeps the cast to int below from going negative.
    if (create.faceCount > 0x3FFFFFFF)
        return false;
    try
    {
        m_Adj = new Torvu::Adjacencies();
        if (!m_Adj->Init(create.faces16, create.faces32, static_cast<int>(create.faceCount)))
        {
            delete m_Adj;
            m_Adj = nullptr;
            return false;
        }
    }
    catch (const std::bad_alloc&)
    {
        // If the allocation itself threw, m_Adj is still null from FreeResults and the delete does
        // nothing.
        delete m_Adj;
        m_Adj = nullptr;
        return false;
    }
    m_ShortIndices = create.shortIndices;
    m_OneSided = create.oneSided;
    m_FewestNeighboursFirst = create.fewestNeighboursFirst;
    m_ConnectAllStrips = create.connectAllStrips;
    return true;
}

bool Striper::Compute(STRIPERRESULT& result)
{
    if (m_Adj == nullptr)
        return false;

    try
    {
        FreeComputed();

        const std::uint32_t faceCount = m_Adj->GetFaceCount();
        const Torvu::AdjTriangle* faces = m_Adj->GetFaces();

        m_StripLengths = new CustomArray(kStripCellSize);
        m_StripRuns = new CustomArray(kStripCellSize);
        m_Used = new bool[faceCount != 0 ? faceCount : 1];
        std::fill(m_Used, m_Used + faceCount, false);
        for (int j = 0; j < 3; j++)
        {
            // A strip holds at most every face plus two indices, and one more
            // for the winding fix.
            m_CandidateStrips[j] = new std::uint32_t[static_cast<size_t>(faceCount) + 3];
            m_CandidateFaces[j] = new std::uint32_t[static_cast<size_t>(faceCount) + 1];
        }

        std::vector<std::uint32_t> order(faceCount);
        if (m_FewestNeighboursFirst && faceCount != 0)
        {
            // Border faces first: strips started inside a patch tend to cut it
            // into pieces that leave isolated faces behind.
            std::vector<std::uint32_t> neighbourCounts(faceCount);
            for (std::uint32_t i = 0; i < faceCount; i++)
            {
                std::uint32_t count = 0;
                for (int e = 0; e < 3; e++)
                    if (faces[i].link[e] != Torvu::kNoAdjacency)
                        count++;
                neighbourCounts[i] = count;
            }
            RadixSorter sorter;
            sorter.Sort(neighbourCounts.data(), faceCount);
            // Ranks list face numbers by ascending neighbour count: counts 3, 1, 2 give the order
            // 1, 2, 0. They are copied because the sorter's buffer ends with this block.
            std::copy(sorter.GetRanks(), sorter.GetRanks() + faceCount, order.begin());
        }
        else
        {
            for (std::uint32_t i = 0; i < faceCount; i++)
                order[i] = i;
        }

        std::uint32_t stripCount = 0;
        std::uint32_t doneFaces = 0;
        std::uint32_t next = 0;
        while (doneFaces < faceCount)
        {
            // Faces of a stored strip stay used, so next never has to move back. Each strip covers
            // at least its start face, so the outer loop always advances.
            while (next < faceCount && m_Used[order[next]])
                next++;
            if (next == faceCount)
                break;
            doneFaces += ComputeBestStrip(order[next]);
            stripCount++;
        }

        FreeScratch();

        result.stripCount = stripCount;
        result.stripLengths = static_cast<const std::uint32_t*>(m_StripLengths->Collapse());
        result.stripRuns = m_StripRuns->Collapse();
        result.shortIndices = m_ShortIndices;

        if (m_ConnectAllStrips)
            ConnectAllStrips(result);
    }
    catch (const std::bad_alloc&)
    {
        // The result may already be partly filled at this point, so it counts only when Compute
        // answers true.
        FreeScratch();
        return false;
    }
    return true;
}

// Follows the faces from a start face, writing indices and face numbers and marking each face
// used. It returns the number of indices, which is the number of faces plus two. Starting on face
// (0, 1, 2) with 0 and 1, it writes 2, crosses edge (1, 2), and a neighbour (2, 1, 3) adds 3: the
// strip is 0 1 2 3.
std::uint32_t Striper::TrackStrip(std::uint32_t face, std::uint32_t oldest, std::uint32_t middle, std::uint32_t* strip,
                                  std::uint32_t* faces)
{
    const Torvu::AdjTriangle* triangles = m_Adj->GetFaces();
    std::uint32_t length = 2;
    std::uint32_t faceCount = 0;
    strip[0] = oldest;
    strip[1] = middle;

    for (;;)
    {
        const Torvu::AdjTriangle& triangle = triangles[face];
        // The walk only enters a face across an edge it has, so the pair is
        // always one of its edges.
        std::uint32_t newest = triangle.OppositeVertex(oldest, middle);
        strip[length++] = newest;
        faces[faceCount++] = face;
        m_Used[face] = true;

        // The strip can continue only across the edge of its last two indices. The 255 test has to
        // come before the value is used as an index into link.
        std::uint8_t edge = triangle.FindEdge(middle, newest);
        if (edge == 255)
            break;
        std::uint32_t link = triangle.link[edge];
        if (link == Torvu::kNoAdjacency)
            break;
        face = Torvu::AdjacentFace(link);
        // This also stops the walk from re-entering its own faces, which bounds its length by the
        // face count.
        if (m_Used[face])
            break;
        oldest = middle;
        middle = newest;
    }
    return length;
}

// Tries a strip through the face for each of its three edges, growing it both ways, then stores
// the longest. It returns the number of faces covered, which Compute adds to its total.
std::uint32_t Striper::ComputeBestStrip(std::uint32_t face)
{
    const Torvu::AdjTriangle& start = m_Adj->GetFaces()[face];
    // Start edges (a, b), (c, a) and (b, c).
    const std::uint32_t refs0[3] = {start.vertexRef[0], start.vertexRef[2], start.vertexRef[1]};
    const std::uint32_t refs1[3] = {start.vertexRef[1], start.vertexRef[0], start.vertexRef[2]};

    std::uint32_t length[3];
    std::uint32_t forwardLength[3];

    for (int j = 0; j < 3; j++)
    {
        std::uint32_t* strip = m_CandidateStrips[j];
        std::uint32_t* faces = m_CandidateFaces[j];

        std::uint32_t forward = TrackStrip(face, refs0[j], refs1[j], strip, faces);
        forwardLength[j] = forward;

        // Turn the strip round so the start face is at the end, then grow it
        // past the start face the other way.
        std::reverse(strip, strip + forward);
        // A forward strip a b c d turns into d c b a, and its faces are reversed to match. The
        // second walk restarts on the start face with c and b, writes a again and goes on across
        // edge (b, a). The forward faces are still marked used, so it cannot take them a second
        // time.
        std::reverse(faces, faces + (forward - 2));
        std::uint32_t backward =
            TrackStrip(face, strip[forward - 3], strip[forward - 2], strip + forward - 3, faces + forward - 3);
        // The two walks share the start face's three indices: 4 forward and 5 backward make 6
        // indices, or 4 faces.
        length[j] = forward + backward - 3;

        // Each candidate starts from the same used flags.
        for (std::uint32_t k = 0; k < length[j] - 2; k++)
            m_Used[faces[k]] = false;
    }

    int best = 0;
    // On equal lengths the earlier candidate wins.
    if (length[1] > length[best])
        best = 1;
    if (length[2] > length[best])
        best = 2;

    std::uint32_t* strip = m_CandidateStrips[best];
    const std::uint32_t* faces = m_CandidateFaces[best];
    std::uint32_t stripLength = length[best];
    const std::uint32_t faceCount = stripLength - 2;
    for (std::uint32_t k = 0; k < faceCount; k++)
        m_Used[faces[k]] = true;

    // The strip's first triangle must keep the winding of its face: that is
    // the case when the start face sits at an even position.
    if (m_OneSided && (forwardLength[best] & 1) != 0)
    {
        // An odd forward length, such as 3, leaves the start face as c b a at position 0, wound
        // the wrong way. Swapping the middle pair gives c a b, which has the right winding; with
        // four indices both triangles contain that pair, so they keep their vertices.
        if (stripLength == 3 || stripLength == 4)
        {
            std::swap(strip[1], strip[2]);
        }
        else
        {
            std::reverse(strip, strip + stripLength);
            // After reversal the start face begins at stripLength - forwardLength. With 6 and 3
            // that is 3, an odd position, so the first index is repeated to move it to 4. With 5
            // and 3 it is 2 and nothing is added.
            if (((stripLength - forwardLength[best]) & 1) != 0)
            {
                std::memmove(strip + 1, strip, stripLength * sizeof(std::uint32_t));
                stripLength++;
            }
        }
    }

    for (std::uint32_t k = 0; k < stripLength; k++)
    {
        if (m_ShortIndices)
            m_StripRuns->Store(static_cast<std::uint16_t>(strip[k]));
        else
            m_StripRuns->Store(strip[k]);
    }
    m_StripLengths->Store(stripLength);
    // Counted before any repeated index was added, so the degenerate triangle is not taken for a
    // face.
    return faceCount;
}

// Joins the strips in result into one and redirects result to it. The source runs are read from a
// separate array while the single strip grows. With no strips, the outcome is one strip of length
// 0.
bool Striper::ConnectAllStrips(STRIPERRESULT& result)
{
    delete m_SingleStrip;
    m_SingleStrip = nullptr;
    m_SingleStrip = new CustomArray(kStripCellSize);
    m_TotalLength = 0;

    const std::uint16_t* runs16 = static_cast<const std::uint16_t*>(result.stripRuns);
    const std::uint32_t* runs32 = static_cast<const std::uint32_t*>(result.stripRuns);
    auto indexAt = [&](size_t i) -> std::uint32_t { return m_ShortIndices ? runs16[i] : runs32[i]; };
    auto store = [&](std::uint32_t index)
    {
        if (m_ShortIndices)
            m_SingleStrip->Store(static_cast<std::uint16_t>(index));
        else
            m_SingleStrip->Store(index);
    };

    size_t offset = 0;
    for (std::uint32_t s = 0; s < result.stripCount; s++)
    {
        const std::uint32_t stripLength = result.stripLengths[s];
        size_t first = offset;
        std::uint32_t length = stripLength;
        if (s != 0)
        {
            // Two degenerate triangles lead from the previous strip's end to this one.
            store(indexAt(offset - 1));
            store(indexAt(first));
            m_TotalLength += 2;

            if (m_OneSided && (m_TotalLength & 1) != 0)
            {
                // An odd position would flip this strip's winding: drop a
                // repeated first index or repeat it once more.
                if (indexAt(first) == indexAt(first + 1))
                {
                    first++;
                    length--;
                }
                else
                {
                    // For strips 0 1 2 and 5 6 7, the links 2 and 5 bring the length to 5, so
                    // another 5 is stored and the second strip starts at position 6: 0 1 2 2 5 5 5
                    // 6 7.
                    store(indexAt(first));
                    m_TotalLength++;
                }
            }
        }
        for (std::uint32_t k = 0; k < length; k++)
            store(indexAt(first + k));
        m_TotalLength += length;
        // Advances by the full source length even when a repeated first index was dropped, or the
        // next strip would be read one index early.
        offset += stripLength;
    }

    result.stripCount = 1;
    // This points at a member, so the length is valid until the next Init or Compute and no longer
    // than the Striper itself.
    result.stripLengths = &m_TotalLength;
    result.stripRuns = m_SingleStrip->Collapse();
    return true;
}
